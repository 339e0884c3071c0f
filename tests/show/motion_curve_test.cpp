// The pan and zoom of a slide: the move's ends reached exactly, a monotone ease, the
// default moves inside the picture and within the zoom and speed limits, portraits
// panned vertically, and a focus kept in sight.
#include "show/motion_curve.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

bool InsidePicture(const TMotionRect& r) {
  const double eps = 1e-9;
  return r.X >= -eps && r.Y >= -eps && r.X + r.W <= 1 + eps && r.Y + r.H <= 1 + eps &&
         r.W >= 1 / kMaxMotionZoom - eps && r.H >= 1 / kMaxMotionZoom - eps;
}

TEST(MotionCurve, EndsAreReachedExactlyThroughAMonotoneEase) {
  const TSlideMotion m{{0, 0, 1, 1}, {0.1, 0.05, 0.8, 0.8}};
  EXPECT_EQ(MotionAt(m, 0, 5000), m.Start);
  EXPECT_EQ(MotionAt(m, -300, 5000), m.Start);
  EXPECT_EQ(MotionAt(m, 5000, 5000), m.End);
  EXPECT_EQ(MotionAt(m, 9000, 5000), m.End);
  EXPECT_EQ(MotionAt(m, 10, 0), m.End);
  EXPECT_EQ(MotionEase(0), 0);
  EXPECT_EQ(MotionEase(1), 1);
  EXPECT_DOUBLE_EQ(MotionEase(0.5), 0.5);
  double last = 0;
  for (int i = 1; i <= 1000; ++i) {
    const double e = MotionEase(i / 1000.0);
    EXPECT_GT(e, last) << i;  // rises at every step: two frames of a move never agree
    last = e;
  }
  // Slow at both ends: the first and last hundredth move far less than one in the middle.
  EXPECT_LT(MotionEase(0.01), 0.01 * (MotionEase(0.505) - MotionEase(0.495)));
}

TEST(MotionCurve, DefaultMovesKeepToThePictureTheZoomAndTheSpeed) {
  const struct {
    int PictureW, PictureH, ScreenW, ScreenH;
    double DurationMs;
    bool Vertical;  // a picture taller than the screen pans up or down
  } cases[] = {
      {6000, 4000, 1920, 1080, 5700, false},  {4000, 3000, 1920, 1080, 4200, false},
      {4000, 6000, 1920, 1080, 5700, true},   {1080, 1920, 3840, 2160, 9700, true},
      {6000, 4000, 1080, 1920, 5700, false},  {800, 600, 1280, 1024, 1500, false},
      {30000, 1000, 1920, 1080, 5000, false},
  };
  for (const auto& c : cases)
    for (int index = 0; index < 8; ++index) {
      SCOPED_TRACE(::testing::Message() << c.PictureW << "x" << c.PictureH << " on " << c.ScreenW
                                        << "x" << c.ScreenH << ", slide " << index);
      const TSlideMotion m =
          AutomaticMotion(c.PictureW, c.PictureH, c.ScreenW, c.ScreenH, c.DurationMs, 7, index);
      EXPECT_TRUE(InsidePicture(m.Start));
      EXPECT_TRUE(InsidePicture(m.End));
      EXPECT_DOUBLE_EQ(m.Start.W, m.Start.H);  // the picture's own proportions
      EXPECT_DOUBLE_EQ(m.End.W, m.End.H);
      EXPECT_NE(m.Start, m.End);  // it moves
      EXPECT_LE(MotionSpeed(m, c.PictureW, c.PictureH, c.ScreenW, c.ScreenH, c.DurationMs),
                kMaxMotionSpeed + 1e-9);
      if (c.Vertical) {
        EXPECT_DOUBLE_EQ(m.Start.X, m.End.X);
        EXPECT_NE(m.Start.Y, m.End.Y);
        EXPECT_GE(m.Start.W, 1 / 1.12 - 1e-9);  // hardly zoomed: nothing stays out of sight
      }
    }
  // The moves vary from slide to slide, and the same seed gives the same moves.
  EXPECT_NE(AutomaticMotion(6000, 4000, 1920, 1080, 5700, 7, 0),
            AutomaticMotion(6000, 4000, 1920, 1080, 5700, 7, 1));
  EXPECT_EQ(AutomaticMotion(6000, 4000, 1920, 1080, 5700, 7, 3),
            AutomaticMotion(6000, 4000, 1920, 1080, 5700, 7, 3));
}

TEST(MotionCurve, AShortSlideMovesLessAndAFocusStaysInSight) {
  // A slide of one second cannot pan as far as one of six at the same speed limit.
  auto travel = [](const TSlideMotion& m) {
    return std::abs(m.End.X - m.Start.X) + std::abs(m.End.Y - m.Start.Y) +
           std::abs(m.End.W - m.Start.W);
  };
  for (int index = 0; index < 4; ++index)
    EXPECT_LT(travel(AutomaticMotion(6000, 4000, 1920, 1080, 1000, 3, index)),
              travel(AutomaticMotion(6000, 4000, 1920, 1080, 6000, 3, index)) * 0.5)
        << index;
  // A face off the centre is inside both rectangles, whatever the move: near the top
  // right corner of a landscape picture, at the left of a portrait one (which pans
  // vertically), at the bottom of a panorama.
  const struct {
    int W, H;
    TMotionRect Face;
  } faces[] = {{6000, 4000, {0.75, 0.05, 0.12, 0.15}},
               {3000, 4000, {0.05, 0.1, 0.3, 0.25}},
               {12000, 2000, {0.4, 0.8, 0.03, 0.18}}};
  for (const auto& f : faces)
    for (int index = 0; index < 8; ++index) {
      const TSlideMotion m = AutomaticMotion(f.W, f.H, 1920, 1080, 5700, 11, index, f.Face);
      for (const TMotionRect& r : {m.Start, m.End}) {
        SCOPED_TRACE(testing::Message() << f.W << "x" << f.H << " move " << index);
        EXPECT_LE(r.X, f.Face.X + 1e-9);
        EXPECT_LE(r.Y, f.Face.Y + 1e-9);
        EXPECT_GE(r.X + r.W, f.Face.X + f.Face.W - 1e-9);
        EXPECT_GE(r.Y + r.H, f.Face.Y + f.Face.H - 1e-9);
      }
    }
  // A rectangle set by hand is made proportional and kept inside.
  const struct {
    TMotionRect In, Out;
  } hand[] = {{{0.5, 0.5, 0.9, 0.3}, {0.1, 0.1, 0.9, 0.9}},
              {{0.2, 0.2, 0.1, 0.1}, {0, 0, 0.8, 0.8}}};
  for (const auto& h : hand) {
    const TMotionRect r = ProportionalRect(h.In);
    EXPECT_NEAR(r.X, h.Out.X, 1e-12);
    EXPECT_NEAR(r.Y, h.Out.Y, 1e-12);
    EXPECT_NEAR(r.W, h.Out.W, 1e-12);
    EXPECT_NEAR(r.H, h.Out.H, 1e-12);
  }
}

}  // namespace
}  // namespace qv
