// What a show made into a video looks like: its size, frame rate, container and codecs,
// quality, and the choices a show leaves open (how long a picture stands in a show
// stepped by hand, the seed of shuffled orders), with the words the command line and
// the maker use for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// MP4: H.264 High, yuv420p, BT.709, with AAC-LC; WebM: VP9 with Opus.
enum class TVideoFormat { Mp4, WebM };

struct TVideoOptions {
  int Width = 1920;
  int Height = 1080;
  int Fps = 30;
  TVideoFormat Format = TVideoFormat::Mp4;
  // The encoder's constant rate factor (lower is better and larger); -1: the format's
  // default (DefaultQuality).
  int Quality = -1;
  // How long each picture stands in a show stepped by hand.
  int ManualSeconds = 5;
  // Seeds the shuffled orders and the random order of transitions.
  uint32_t Seed = 1;
};

struct TVideoSize {
  int Width = 0, Height = 0;
  bool operator==(const TVideoSize&) const = default;
};

// "720p", "1080p", "2160p" (16:9), or "WxH" (each side 16 ... 7680, odd sides rounded
// up to even, which every encoder of 4:2:0 pictures needs). nullopt for anything else.
std::optional<TVideoSize> ParseVideoSize(const std::string& text);
// "mp4" or "webm" (any case).
std::optional<TVideoFormat> ParseVideoFormat(const std::string& text);
// The format a file name asks for: .webm gives WebM, anything else MP4.
TVideoFormat FormatOfPath(const std::string& path);
// The frame rates offered: 24, 25, 30, 50 and 60.
bool AcceptedFrameRate(int fps);
// The rate factor used when none is given, and the largest one the codec takes.
int DefaultQuality(TVideoFormat format);
int MaxQuality(TVideoFormat format);
// "mp4" or "webm".
const char* FormatName(TVideoFormat format);

// A rough size of the video in bytes, for telling the user before the export: a
// bitrate per pixel and frame from the quality, plus the audio's bitrate.
int64_t EstimateVideoBytes(const TVideoOptions& options, int64_t durationMs, bool withAudio);

}  // namespace qv
