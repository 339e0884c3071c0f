// The music of a show made into a video, as one stream of samples: the tracks of the
// show's music plan (show/show_timeline.h) laid on a sample clock, each faded in and
// out over its cross-fades, everything faded out over the plan's last seconds and cut
// where the plan ends. Every place is a sample count worked out once from the plan's
// milliseconds, so the audio ends exactly with the pictures, however long the show and
// whatever rates its tracks had before they were resampled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "show/show_timeline.h"

namespace qv {

class TMusicMixer {
 public:
  static constexpr int kChannels = 2;

  // Reads a track's samples: interleaved stereo floats at the mixer's rate, frames
  // fromFrame onwards from the start of the track, at most `frames` of them into out.
  // Returns the frames read: fewer (or 0) at the end of the track.
  using TTrackReader =
      std::function<size_t(int32_t record, int64_t fromFrame, float* out, size_t frames)>;

  TMusicMixer(const TMusicPlan& plan, int sampleRate, TTrackReader reader);

  // The frames of the whole stream: the plan's end on the sample clock.
  int64_t TotalFrames() const { return FTotal; }
  // Frames mixed so far.
  int64_t Position() const { return FPosition; }
  // Mixes the next frames, at most `frames`, into out (interleaved stereo); returns the
  // frames written, 0 once the stream is over.
  size_t Mix(float* out, size_t frames);

  // The gain of a fade at x in [0, 1] (0 silent, 1 full): a quarter sine, so that a
  // cross-fade keeps the loudness of two unrelated tracks even.
  static double FadeGain(double x);

 private:
  struct TSpan {
    int32_t Record;
    int64_t Start, End;  // frames of the stream
    int64_t FadeIn, FadeOut;
  };
  int64_t Frames(int64_t ms) const;

  int FRate;
  TTrackReader FReader;
  std::vector<TSpan> FSpans;
  int64_t FTotal = 0;
  int64_t FFadeOutStart = 0;
  int64_t FPosition = 0;
  std::vector<float> FScratch;
};

}  // namespace qv
