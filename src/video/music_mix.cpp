/*
 * Converts a plan's milliseconds into spans of stream frames when built, then mixes them on
 * demand. Each Mix call takes the window after FPosition, adds the overlapping part of every span,
 * applies the final fade and moves FPosition on, so successive calls give consecutive pieces and
 * there is no way back.
 */
#include "video/music_mix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

TMusicMixer::TMusicMixer(const TMusicPlan& plan, int sampleRate, TTrackReader reader)
    : FRate(std::max(1, sampleRate)), FReader(std::move(reader)) {
  FTotal = Frames(plan.EndMs);
  FFadeOutStart = std::min(FTotal, Frames(plan.FadeOutStartMs));
  for (const TMusicSpan& s : plan.Tracks) {
    TSpan span{s.Record, Frames(s.StartMs), std::min(FTotal, Frames(s.EndMs)), Frames(s.FadeInMs),
               Frames(s.FadeOutMs)};
    // A track that starts at or after the stream's end is left empty by the clipping above and is
    // dropped here.
    if (span.End > span.Start) FSpans.push_back(span);
  }
}

int64_t TMusicMixer::Frames(int64_t ms) const {
  // Rounded to the nearest frame; the same milliseconds always give the same frame.
  return ms <= 0 ? 0 : (ms * FRate + 500) / 1000;
}

double TMusicMixer::FadeGain(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return std::sin(x * std::numbers::pi / 2);
}

size_t TMusicMixer::Mix(float* out, size_t frames) {
  const int64_t from = FPosition;
  const int64_t to = std::min<int64_t>(FTotal, from + int64_t(frames));
  if (to <= from) return 0;
  const size_t n = size_t(to - from);
  std::fill(out, out + n * kChannels, 0.0f);
  FScratch.resize(n * kChannels);
  for (const TSpan& span : FSpans) {
    const int64_t a = std::max(from, span.Start);
    const int64_t b = std::min(to, span.End);
    if (b <= a) continue;
    const size_t want = size_t(b - a);
    // The reader counts from the track's own start, not the stream's. If it gives fewer frames
    // than wanted, the rest of the span adds nothing to the zeroed output.
    const size_t got = FReader ? FReader(span.Record, a - span.Start, FScratch.data(), want) : 0;
    for (size_t i = 0; i < std::min(got, want); ++i) {
      const int64_t f = a + int64_t(i);
      double gain = 1;
      if (span.FadeIn > 0 && f - span.Start < span.FadeIn)
        gain *= FadeGain(double(f - span.Start) / double(span.FadeIn));
      // Counts down to the span's end: with a FadeOut of 100, the last frame is 1 away and gets
      // sin(pi / 200), about 0.016.
      if (span.FadeOut > 0 && span.End - f <= span.FadeOut)
        gain *= FadeGain(double(span.End - f) / double(span.FadeOut));
      float* o = out + size_t(f - from) * kChannels;
      for (int c = 0; c < kChannels; ++c) o[c] += float(gain) * FScratch[i * kChannels + c];
    }
  }
  // The final fade, over everything, to silence at the end.
  if (to > FFadeOutStart && FTotal > FFadeOutStart) {
    for (int64_t f = std::max(from, FFadeOutStart); f < to; ++f) {
      const float gain = float(FadeGain(double(FTotal - f) / double(FTotal - FFadeOutStart)));
      float* o = out + size_t(f - from) * kChannels;
      for (int c = 0; c < kChannels; ++c) o[c] *= gain;
    }
  }
  FPosition = to;
  return n;
}

}  // namespace qv
