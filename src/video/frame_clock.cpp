#include "video/frame_clock.h"

#include <algorithm>

namespace qv {

int64_t FrameCount(int64_t endMs, int fps) {
  if (endMs <= 0 || fps <= 0) return 0;
  return (endMs * fps + 999) / 1000;
}

TFrameState FrameStateAt(const TShowTimeline& timeline, int64_t frame, int fps) {
  TFrameState state;
  const auto& slides = timeline.Slides;
  if (slides.empty() || fps <= 0) return state;
  // The frame's time in milliseconds times fps: whole numbers only, so that frames on
  // a slide's first millisecond fall on that slide whatever the rate.
  const int64_t scaled = std::max<int64_t>(0, frame) * 1000;
  // The last slide that has started by the frame's time.
  auto starts_after =
      std::upper_bound(slides.begin(), slides.end(), scaled,
                       [fps](int64_t t, const TTimelineSlide& s) { return t < s.StartMs * fps; });
  const int index = std::max(0, int(starts_after - slides.begin()) - 1);
  const TTimelineSlide& slide = slides[size_t(index)];
  state.Slide = index;
  state.From = index - 1;
  if (slide.TransitionMs > 0) {
    const double into = double(scaled) / fps - double(slide.StartMs);
    state.Progress = std::clamp(into / slide.TransitionMs, 0.0, 1.0);
  }
  return state;
}

}  // namespace qv
