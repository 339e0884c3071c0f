#include "browser/magnifier_geometry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MagnifierFactor, ByPictureSizeAndZoom) {
  EXPECT_EQ(MagnifierFactor(1600, 1200, 80), 2);  // 1.92 MP at its fit zoom
  EXPECT_EQ(MagnifierFactor(2592, 1944, 50), 1);  // 5.04 MP: already 66.7 % or less
  EXPECT_EQ(MagnifierFactor(2592, 1944, 80), 1.5);
  EXPECT_EQ(MagnifierFactor(2000, 1500, 80), 1.5);  // exactly 3 MP is medium
  EXPECT_EQ(MagnifierFactor(4000, 2000, 200), 1);   // 8 MP
  EXPECT_FALSE(MagnifierNeedsCopy(1, false));       // straight from the picture
  EXPECT_TRUE(MagnifierNeedsCopy(1, true));         // transparency needs a copy
  EXPECT_TRUE(MagnifierNeedsCopy(1.5, false));
}

TEST(MagnifierSpan, KeepsThePointUnderThePointer) {
  struct Case {
    const char* what;
    int box, picture;
    double f, b, r;
    TMagnifierSpan want;
  } cases[] = {
      // Scaled picture (3200) wider than the box (1000).
      {"middle", 1000, 1600, 2, 800, 0.5, {1100, 0, 1000}},
      {"near the start: box filled from the start", 1000, 1600, 2, 100, 0.5, {0, 0, 1000}},
      {"near the end", 1000, 1600, 2, 1550, 0.9, {2200, 0, 1000}},
      {"past the end: moved back to fill the box", 1000, 1600, 2, 1590, 0.5, {2200, 0, 1000}},
      // Scaled picture (600) narrower than the box.
      {"narrow, middle", 1000, 300, 2, 150, 0.5, {0, 200, 600}},
      {"narrow, near its end", 1000, 300, 2, 290, 0.9, {0, 320, 600}},
      {"narrow, would start left of the box", 1000, 300, 2, 290, 0.2, {0, 0, 600}},
      {"narrow, would end right of the box", 1000, 300, 2, 10, 0.95, {0, 400, 600}},
      // Factor 1.5 on a medium picture.
      {"medium, middle", 1200, 2592, 1.5, 1296, 0.5, {1344, 0, 1200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MagnifierSpan(c.box, c.picture, c.f, c.b, c.r), c.want) << c.what;
}

}  // namespace
}  // namespace qv
