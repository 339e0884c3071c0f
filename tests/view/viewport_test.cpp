// The view's arithmetic as tables: fitting, zoom about a point, scroll clamping and the
// select-zoom rectangle, in screen pixels against the whole picture.
#include "view/viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TViewport Made(int pw, int ph, int vw, int vh) {
  TViewport v;
  v.SetView(vw, vh);
  v.SetPicture(pw, ph);
  return v;
}

TEST(Viewport, FitsReducingAlwaysAndEnlargingOnlyWhenAsked) {
  struct TCase {
    int PW, PH;
    bool Enlarge;
    double Zoom;
    TViewPoint Origin;
    int SW, SH;
  };
  const TCase cases[] = {
      {400, 100, false, 50, {0, 25}, 200, 50},   // too wide: reduced to the width
      {100, 400, false, 25, {87, 0}, 25, 100},   // too tall: reduced to the height
      {100, 50, false, 100, {50, 25}, 100, 50},  // small: as it is, centred
      {100, 50, true, 200, {0, 0}, 200, 100},    // small, enlarged
      {200, 100, false, 100, {0, 0}, 200, 100},  // exactly the view
      {6000, 4000, false, 2.5, {25, 0}, 150, 100},  // a camera photo
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PW << "x" << c.PH << " enlarge " << c.Enlarge);
    TViewport v = Made(c.PW, c.PH, 200, 100);
    v.SetFitting(c.Enlarge);
    EXPECT_TRUE(v.FitMode());
    EXPECT_NEAR(v.Zoom(), c.Zoom, 1e-9);
    EXPECT_EQ(v.Origin(), c.Origin);
    EXPECT_EQ(v.ScaledWidth(), c.SW);
    EXPECT_EQ(v.ScaledHeight(), c.SH);
  }
}

TEST(Viewport, ScrollIsClampedToThePictureAndCentredSidesDoNotScroll) {
  struct TCase {
    double Zoom;
    TViewPoint Asked, Got;
  };
  // A 400 x 300 picture in a 200 x 100 view.
  const TCase cases[] = {
      {100, {50, 60}, {50, 60}},       // inside
      {100, {-10, -5}, {0, 0}},        // before the start
      {100, {900, 900}, {200, 200}},   // past the end: the last full view
      {25, {30, 30}, {0, 0}},          // 100 x 75 fits: nothing to scroll
      {40, {999, 999}, {0, 20}},       // 160 x 120: only down
      {100, {12.4, 12.6}, {12, 13}},   // whole pixels
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Zoom << " " << c.Asked.X << "," << c.Asked.Y);
    TViewport v = Made(400, 300, 200, 100);
    v.SetZoomScroll(c.Zoom, c.Asked);
    EXPECT_EQ(v.Scroll(), c.Got);
  }
  // Zooms that are no number, zero or negative change nothing; others are clamped.
  TViewport v = Made(400, 300, 200, 100);
  v.SetZoomScroll(100, {10, 10});
  for (double z : {0.0, -5.0, std::nan("")}) v.SetZoomScroll(z, {0, 0});
  EXPECT_EQ(v.Zoom(), 100);
  EXPECT_EQ(v.Scroll(), (TViewPoint{10, 10}));
  v.SetZoomScroll(1e12, {0, 0});
  EXPECT_EQ(v.Zoom(), TViewport::kMaxZoom);
}

TEST(Viewport, ZoomAtKeepsThePointUnderItAndLeavesFitMode) {
  // Points on the picture (fitted, it lies between x 33 and 166).
  const TViewPoint points[] = {{100, 50}, {37, 81}, {160, 10}};
  const double zooms[] = {100, 250, 400, 1000};
  for (const TViewPoint& at : points) {
    for (double z : zooms) {
      SCOPED_TRACE(testing::Message() << at.X << "," << at.Y << " to " << z);
      TViewport v = Made(1600, 1200, 200, 100);
      const TViewPoint before = v.ScreenToPicture(at);
      v.ZoomAt(z, at);
      EXPECT_FALSE(v.FitMode());
      EXPECT_EQ(v.Zoom(), z);
      const TViewPoint after = v.ScreenToPicture(at);
      // Whole-pixel scrolling moves the point by less than one screen pixel.
      EXPECT_NEAR(after.X, before.X, 100.0 / z);
      EXPECT_NEAR(after.Y, before.Y, 100.0 / z);
    }
  }
}

TEST(Viewport, SelectZoomFillsTheViewWithTheRectangle) {
  TViewport v = Made(800, 400, 200, 100);  // fitted at 25 %
  ASSERT_EQ(v.Zoom(), 25);
  // A 50 x 25 rectangle at (100, 50): four times the zoom, its centre in the middle.
  ASSERT_TRUE(v.ZoomToRect(100, 50, 50, 25));
  EXPECT_EQ(v.Zoom(), 100);
  const TViewPoint centre = v.ScreenToPicture({100, 50});
  EXPECT_NEAR(centre.X, 500, 1);
  EXPECT_NEAR(centre.Y, 250, 1);
  // Too small a rectangle is a click, not a zoom.
  EXPECT_FALSE(v.ZoomToRect(10, 10, 2, 40));
  EXPECT_EQ(v.Zoom(), 100);
}

TEST(Viewport, APictureChangeKeepsZoomOutsideFitModeAndRefitsInIt) {
  TViewport v = Made(400, 300, 200, 100);
  v.ZoomAt(100, {0, 0});
  v.SetScroll({200, 200});
  v.SetPicture(300, 150);  // the next picture at the same zoom, scroll clamped to it
  EXPECT_EQ(v.Zoom(), 100);
  EXPECT_EQ(v.Scroll(), (TViewPoint{100, 50}));
  v.SetFitMode(true);
  v.SetPicture(800, 100);
  EXPECT_EQ(v.Zoom(), 25);
  EXPECT_EQ(v.Scroll(), (TViewPoint{0, 0}));
  // A view of no size yet shows pictures at 100 %, and fits once it has one.
  TViewport hidden;
  hidden.SetPicture(800, 600);
  EXPECT_EQ(hidden.Zoom(), 100);
  hidden.SetView(400, 300);
  EXPECT_EQ(hidden.Zoom(), 50);
}

}  // namespace
}  // namespace qv
