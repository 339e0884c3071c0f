/*
 * Turns the words for a video's size and format into values, gives each format's quality numbers
 * and estimates the file's size. The parsers lower-case their input first and answer nullopt for
 * what they do not know, while FormatOfPath falls back to MP4.
 */
#include "video/video_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qv {
namespace {

std::string Lower(std::string s) {
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::optional<int> Side(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be the number, so "720 " and "+720" are refused.
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  if (v < 16 || v > 7680) return std::nullopt;
  // The range is checked before rounding up: 15 is refused, 17 gives 18, and 7679 gives 7680,
  // still within the limit.
  return v + (v & 1);
}

}  // namespace

std::optional<TVideoSize> ParseVideoSize(const std::string& textIn) {
  const std::string text = Lower(textIn);
  if (text == "720p") return TVideoSize{1280, 720};
  if (text == "1080p") return TVideoSize{1920, 1080};
  if (text == "2160p" || text == "4k") return TVideoSize{3840, 2160};
  // Splits at the first x; in "640x480x2" the second part is "480x2", which Side refuses.
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::optional<int> w = Side(text.substr(0, x)), h = Side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return TVideoSize{*w, *h};
}

std::optional<TVideoFormat> ParseVideoFormat(const std::string& text) {
  const std::string t = Lower(text);
  if (t == "mp4") return TVideoFormat::Mp4;
  if (t == "webm") return TVideoFormat::WebM;
  return std::nullopt;
}

TVideoFormat FormatOfPath(const std::string& path) {
  const std::string p = Lower(path);
  // The length test comes first because p.size() - 5 would wrap round for a shorter name.
  return p.size() >= 5 && p.compare(p.size() - 5, 5, ".webm") == 0 ? TVideoFormat::WebM
                                                                   : TVideoFormat::Mp4;
}

bool AcceptedFrameRate(int fps) {
  return fps == 24 || fps == 25 || fps == 30 || fps == 50 || fps == 60;
}

int DefaultQuality(TVideoFormat format) {
  return format == TVideoFormat::Mp4 ? 20 : 32;
}

int MaxQuality(TVideoFormat format) {
  return format == TVideoFormat::Mp4 ? 51 : 63;
}

const char* FormatName(TVideoFormat format) {
  return format == TVideoFormat::Mp4 ? "mp4" : "webm";
}

int64_t EstimateVideoBytes(const TVideoOptions& o, int64_t durationMs, bool withAudio) {
  // A slideshow holds still most of the time: about 0.02 bits per pixel and frame at the
  // default quality, halving every 6 steps of the rate factor.
  const int q = o.Quality < 0 ? DefaultQuality(o.Format) : o.Quality;
  const double step = o.Format == TVideoFormat::Mp4 ? 6.0 : 8.0;
  // Quality 26 for MP4 is 6 above the default, so 0.02 becomes 0.01; WebM takes 8 steps to halve,
  // from 32 to 40.
  const double bitsPerPixel = 0.02 * std::pow(2.0, (DefaultQuality(o.Format) - q) / step);
  const double seconds = std::max<int64_t>(0, durationMs) / 1000.0;
  const double videoBits = bitsPerPixel * o.Width * o.Height * o.Fps * seconds;
  const double audioBits =
      withAudio ? (o.Format == TVideoFormat::Mp4 ? 192000.0 : 128000.0) * seconds : 0;
  return int64_t((videoBits + audioBits) / 8);
}

}  // namespace qv
