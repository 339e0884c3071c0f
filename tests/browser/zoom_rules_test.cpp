#include "browser/zoom_rules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FitZoom, ByModeAndPictureSize) {
  struct Case {
    int w, h, W, H, mode;
    double want;
  } cases[] = {
      {4000, 3000, 1280, 1024, 1, 32},  // fitted whole
      {4000, 3000, 1280, 1024, 0, 32},  // modes other than 2-4 fit large pictures whole
      {800, 600, 1280, 1024, 1, 100},   // fits: shown as it is
      {800, 600, 1280, 1024, 2, 160},   // mode 2 enlarges small pictures to fit
      {10, 10, 1280, 1024, 2, 5000},    // ... but never beyond 5000
      {4000, 500, 1280, 1024, 3, 32},   // mode 3 fits the width
      {500, 3000, 1280, 1024, 3, 100},  // ... only when the width is too large
      {500, 3000, 1280, 1024, 4, 100 * 1024.0 / 3000},  // mode 4 fits the height
      {4000, 500, 1280, 1024, 4, 100},
      {0, 500, 1280, 1024, 1, 100},  // no size
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(FitZoom(c.w, c.h, c.W, c.H, c.mode), c.want)
        << c.w << "x" << c.h << " mode " << c.mode;
}

TEST(WholeImageZoom, BlankAndSizes) {
  EXPECT_DOUBLE_EQ(WholeImageZoom(1, 1, 1280, 1024), 1);  // the blank picture
  EXPECT_DOUBLE_EQ(WholeImageZoom(0, 500, 1280, 1024), 0);
  EXPECT_DOUBLE_EQ(WholeImageZoom(4000, 3000, 1280, 1024), 32);
  EXPECT_DOUBLE_EQ(WholeImageZoom(2, 2, 1280, 1024), 5000);
}

TEST(ZoomLadder, FitReplacesTheNearerStop) {
  struct Case {
    double z, fit, in, out;
  } cases[] = {
      {32, 32, 40, 20},                                 // 32 replaces 30
      {37, 32, 40, 32},                                 // between stops
      {37, 100, 40, 30},       {5000, 32, 5000, 3000},  // nothing above 5000
      {2, 32, 5, 2},                                    // nothing below 2
      {5000, 100, 5000, 3000}, {35, 35, 50, 30},  // a tie between 30 and 40 replaces the upper stop
      {30, 35, 35, 20},        {6000, 100, 6000, 5000},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomInStop(c.z, c.fit), c.in) << c.z << " fit " << c.fit;
    EXPECT_DOUBLE_EQ(ZoomOutStop(c.z, c.fit), c.out) << c.z << " fit " << c.fit;
  }
  // A fit outside the ladder's inner range leaves it alone.
  EXPECT_EQ(ZoomLadder(5000), kZoomLadder);
  EXPECT_EQ(ZoomLadder(1), kZoomLadder);
}

}  // namespace
}  // namespace qv
