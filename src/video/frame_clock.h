// The pictures of a show made into a video, frame by frame: which slide a frame shows,
// and where in the transition into it, at that frame's time on the show's timeline.
// Times come from frame counts (frame n is at n / fps seconds), never from a clock, so
// the pictures and the music (video/music_mix.h) end together.
#pragma once

#include <cstdint>

#include "show/show_timeline.h"

namespace qv {

// The frames of a video of a timeline that ends at endMs: every frame whose time lies
// before the end (so the video lasts endMs, rounded up to a whole frame).
int64_t FrameCount(int64_t endMs, int fps);

// What a frame shows: slide Slide of the timeline, reached from slide From through its
// transition at Progress (0 the transition's first frame, 1 done). From is -1 for the
// first slide, which comes in from the blank screen; Slide is -1 when the timeline has
// no slides.
struct TFrameState {
  int Slide = -1;
  int From = -1;
  double Progress = 1;
  bool operator==(const TFrameState&) const = default;
};

// The state of the show at frame `frame` of a video at fps.
TFrameState FrameStateAt(const TShowTimeline& timeline, int64_t frame, int fps);

}  // namespace qv
