// One music track of a show decoded for its video: the stored bytes of any format
// FFmpeg reads (MP3, WMA, OGG, WAV, AAC, FLAC…) turned into interleaved stereo float
// samples at the video's rate, a piece at a time, with FFmpeg's libraries (libavformat
// reads the container from memory, libavcodec decodes, libswresample converts the
// rate and the channels). A track's bytes come from a package and are not trusted: a
// file FFmpeg cannot read gives a clear error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/bytes.h"

namespace qv {

class ETrackUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TTrackDecoder {
 public:
  static constexpr int kChannels = 2;

  // Opens the track. Throws ETrackUnreadable (saying why) when it holds no audio stream
  // FFmpeg can decode.
  TTrackDecoder(TBytes data, int sampleRate);
  ~TTrackDecoder();
  TTrackDecoder(const TTrackDecoder&) = delete;
  TTrackDecoder& operator=(const TTrackDecoder&) = delete;

  // Reads the next frames, at most `frames`, into out; returns the frames read, fewer at
  // the end of the track and 0 after it. A packet that does not decode is skipped.
  size_t Read(float* out, size_t frames);
  // Back to the start of the track (a track played again).
  void Rewind();
  // Frames read since the start.
  int64_t Position() const { return FPosition; }

 private:
  struct TState;
  // Decodes until at least `frames` converted frames wait, or the track ends.
  void Fill(size_t frames);

  std::unique_ptr<TState> F;
  int64_t FPosition = 0;
};

// The track's exact length in frames at sampleRate, found by decoding it whole (the
// length a container states is often wrong for variable-rate MP3). Throws
// ETrackUnreadable as TTrackDecoder does.
int64_t MeasureTrackFrames(const TBytes& data, int sampleRate);

}  // namespace qv
