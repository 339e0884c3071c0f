// Frames of a show's video: how many, and which slide and transition each shows.
#include "video/frame_clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameClock, FramesCoverTheTimelineToWithinOneFrame) {
  struct {
    int64_t endMs;
    int fps;
    int64_t frames;
  } cases[] = {
      {10000, 30, 300},    {10000, 24, 240}, {10010, 30, 301},  // a part frame is a frame
      {600000, 25, 15000}, {33, 30, 1},      {0, 30, 0},       {1000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.endMs) + " ms at " + std::to_string(c.fps));
    EXPECT_EQ(FrameCount(c.endMs, c.fps), c.frames);
    if (c.fps <= 0 || c.frames == 0) continue;
    // The video's length and the timeline's differ by less than a frame.
    const double videoMs = double(c.frames) * 1000 / c.fps;
    EXPECT_GE(videoMs, double(c.endMs));
    EXPECT_LT(videoMs - double(c.endMs), 1000.0 / c.fps);
  }
}

TEST(FrameClock, EachFrameShowsItsSlideAndWhereTheTransitionIs) {
  TShowTimeline t;
  // A 1 s transition into each slide, the first from the blank screen; the third slide
  // has none.
  t.Slides = {{0, 0, 4000, 1, 1000, ""}, {1, 4000, 8000, 2, 1000, ""}, {2, 8000, 12000, 0, 0, ""}};
  t.EndMs = 12000;
  struct {
    int64_t frame;
    TFrameState want;
  } cases[] = {
      {0, {0, -1, 0.0}},  {15, {0, -1, 0.5}}, {30, {0, -1, 1.0}}, {119, {0, -1, 1.0}},
      {120, {1, 0, 0.0}}, {135, {1, 0, 0.5}}, {150, {1, 0, 1.0}}, {239, {1, 0, 1.0}},
      {240, {2, 1, 1.0}}, {359, {2, 1, 1.0}}, {-5, {0, -1, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const TFrameState s = FrameStateAt(t, c.frame, 30);
    EXPECT_EQ(s.Slide, c.want.Slide);
    EXPECT_EQ(s.From, c.want.From);
    EXPECT_NEAR(s.Progress, c.want.Progress, 1e-9);
  }
  // A slide starting between two frames is first shown by the frame after its start.
  EXPECT_EQ(FrameStateAt(t, 119, 30).Slide, 0);  // 3966.7 ms
  t.Slides[1].StartMs = 3990;
  EXPECT_EQ(FrameStateAt(t, 119, 30).Slide, 0);
  EXPECT_EQ(FrameStateAt(t, 120, 30).Slide, 1);
  EXPECT_EQ(FrameStateAt(TShowTimeline{}, 0, 30).Slide, -1);
}

}  // namespace
}  // namespace qv
