// Writing a video file with FFmpeg's libraries: the pictures encoded as H.264 (High
// profile, 4:2:0, BT.709, through libx264) in MP4 with AAC-LC audio, or as VP9 (libvpx)
// in WebM with Opus audio, both at 48 kHz stereo. Frames come in as 8-bit BGRA (Qt's
// 32-bit formats on a little-endian machine), are converted to 4:2:0 with BT.709
// coefficients and limited range, and are stamped from their count: frame n is at
// n / fps seconds, audio sample s at s / 48000, so nothing depends on a clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "video/video_options.h"

struct AVFrame;

namespace qv {

// Writing the video failed. AvError is FFmpeg's error code (a negative errno for a
// system error).
class EVideoWrite : public std::runtime_error {
 public:
  EVideoWrite(const std::string& message, int avError)
      : std::runtime_error(message), AvError(avError) {}
  int AvError;
  // The disk (or the user's quota) is full.
  bool NoSpace() const;
};

// One picture converted for the encoder (4:2:0 planes, frame_convert.h), made on any
// thread. Copies share the pixels, counted across threads; converting into a frame whose
// pixels are shared gives it pixels of its own first, so a frame still waiting for the
// encoder is never drawn over.
class TVideoFrame {
 public:
  TVideoFrame() = default;
  ~TVideoFrame();
  TVideoFrame(const TVideoFrame& other);
  TVideoFrame& operator=(const TVideoFrame& other);
  TVideoFrame(TVideoFrame&& other) noexcept : F(other.F) { other.F = nullptr; }
  TVideoFrame& operator=(TVideoFrame&& other) noexcept;

  bool Empty() const { return F == nullptr; }
  // Converts width x height pixels of BGRA, stride bytes from one line to the next. Raises
  // EVideoWrite when out of memory.
  void Convert(const uint8_t* bgra, ptrdiff_t stride, int width, int height);
  // Whether two frames share their pixels.
  bool SharesPixelsWith(const TVideoFrame& other) const;

 private:
  friend class TVideoWriter;
  AVFrame* F = nullptr;
};

class TVideoWriter {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  // Opens the encoders and the file at path (created or truncated) and writes the
  // container's header. Raises EVideoWrite.
  TVideoWriter(const std::string& path, const TVideoOptions& options, bool withAudio);
  // Frees everything; a video not finished is left as it is on disk (the caller removes
  // it).
  ~TVideoWriter();
  TVideoWriter(const TVideoWriter&) = delete;
  TVideoWriter& operator=(const TVideoWriter&) = delete;

  // The next frame: Width x Height pixels of BGRA, stride bytes from one line to the
  // next. same: the pixels are those of the frame before (the conversion is skipped).
  void WriteFrame(const uint8_t* bgra, ptrdiff_t stride, bool same = false);
  // The next frame, converted already (of the writer's size).
  void WriteFrame(const TVideoFrame& frame);
  // The next audio samples: interleaved stereo floats at 48 kHz. Ignored without audio.
  void WriteAudio(const float* samples, size_t frames);
  // Drains the encoders and completes the file (for MP4, the index moves to the front
  // so that the video plays while it downloads). Raises EVideoWrite.
  void Finish();

  int64_t FramesWritten() const { return FFrames; }
  int64_t SamplesWritten() const { return FSamples; }

 private:
  struct TState;
  void EncodeAudioFrame(size_t frames);
  std::unique_ptr<TState> F;
  int64_t FFrames = 0;
  int64_t FSamples = 0;
};

}  // namespace qv
