// The fitted size the decoder makes is the size the viewport measures at fit zoom, for
// every picture size: odd sides, sides that round at a half, pictures that fit already.
#include "view/fit_rule.h"

#include <gtest/gtest.h>

#include "view/viewport.h"

namespace qv {
namespace {

TEST(FitRule, FittedSizeIsTheViewportsSizeAtFitZoom) {
  const TPixelSize boxes[] = {{1280, 1024}, {1920, 1080}, {200, 100}, {99, 77}};
  const TPixelSize pictures[] = {{4000, 6000}, {6000, 4000}, {3001, 4999}, {5761, 3839},
                                 {480, 640},   {371, 150},   {3, 2000},    {2000, 3}};
  for (const TPixelSize& box : boxes)
    for (const TPixelSize& pic : pictures) {
      SCOPED_TRACE(testing::Message()
                   << pic.Width << "x" << pic.Height << " in " << box.Width << "x" << box.Height);
      const TPixelSize fitted = FittedSize(pic.Width, pic.Height, box.Width, box.Height);
      EXPECT_LE(fitted.Width, box.Width);
      EXPECT_LE(fitted.Height, box.Height);
      TViewport v;
      v.SetView(box.Width, box.Height);
      v.SetPicture(pic.Width, pic.Height);
      EXPECT_EQ(fitted, (TPixelSize{v.ScaledWidth(), v.ScaledHeight()}));
      if (pic.Width <= box.Width && pic.Height <= box.Height) {
        EXPECT_EQ(fitted, pic);
        continue;
      }
      EXPECT_TRUE(fitted.Width == box.Width || fitted.Height == box.Height);
      // The browser sets the fit as a zoom of its own: the same percentage.
      TViewport zoomed;
      zoomed.SetView(box.Width, box.Height);
      zoomed.SetFitMode(false);
      zoomed.SetPicture(pic.Width, pic.Height);
      zoomed.SetZoomScroll(FitPercent(pic.Width, pic.Height, box.Width, box.Height), {});
      EXPECT_EQ(fitted, (TPixelSize{zoomed.ScaledWidth(), zoomed.ScaledHeight()}));
    }
}

TEST(FitRule, RoundsToTheNearestPixelAndLeavesSmallPicturesAlone) {
  const struct {
    TPixelSize Picture, Box, Fitted;
  } cases[] = {
      {{4000, 6000}, {1280, 1024}, {683, 1024}},  // 682.67: to nearest, not down
      {{6000, 4000}, {1280, 1024}, {1280, 853}},
      {{480, 640}, {120, 90}, {68, 90}},  // exactly a half: up
      {{1280, 1024}, {1280, 1024}, {1280, 1024}},
      {{100, 50}, {1280, 1024}, {100, 50}},  // never enlarged
      {{3, 2000}, {100, 100}, {1, 100}},     // never below one pixel
      {{640, 480}, {0, 0}, {640, 480}},      // no box: as it is
  };
  for (const auto& c : cases)
    EXPECT_EQ(FittedSize(c.Picture.Width, c.Picture.Height, c.Box.Width, c.Box.Height), c.Fitted)
        << c.Picture.Width << "x" << c.Picture.Height;
}

}  // namespace
}  // namespace qv
