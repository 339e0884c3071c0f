// The list-number mapping, the durations and the five fixed effects (cross-fade and
// the four edge wipes), checked pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "ui/effects/effect_table.h"
#include "ui/effects/test_pictures.h"

namespace qv {
namespace {

using test::Noise;

// Numbers 2 to 5 map to the odd codes 2n + 1, and 6 to 156 map to n + 7, so 5 gives 11, 6 gives 13
// and 156 gives 163. Numbers outside 1 to 156 give 0, which has no table entry.
TEST(EffectTable, ListNumbersMapToViewCodes) {
  const struct {
    int N, Code;
  } cases[] = {{1, 1},     {2, 5},     {3, 7}, {4, 9},   {5, 11}, {6, 13},     {7, 14},
               {155, 162}, {156, 163}, {0, 0}, {157, 0}, {-1, 0}, {INT_MIN, 0}};
  for (const auto& c : cases) EXPECT_EQ(EffectCodeOfListNumber(c.N), c.Code) << c.N;
}

// Number 1 takes 1500 ms plus 500 a step, the others 1500 plus 380 a step: number 6 at step 10 is
// 3800 + 1500 = 5300. Negative steps are not clamped, so step -10 gives -2300, while results too
// large for an int stop at its limits instead of wrapping.
TEST(EffectTable, DurationsFollowTheSpeedStep) {
  const struct {
    int N, T, Ms;
  } cases[] = {{1, 0, 1500}, {1, 1, 2000},    {1, 2, 2500},          {2, 0, 1500},
               {2, 2, 2260}, {5, 1, 1880},    {156, 3, 2640},        {6, 10, 5300},
               {1, -3, 0},   {2, -10, -2300}, {1, INT_MAX, INT_MAX}, {2, INT_MIN, INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(EffectDurationMs(c.N, c.T), c.Ms) << c.N << " " << c.T;
}

TEST(EffectTable, EveryListNumberHasANamedEntry) {
  for (int n = 1; n <= 156; ++n) {
    const int code = EffectCodeOfListNumber(n);
    const TEffectInfo* e = FindEffect(code);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->Code, code);
    EXPECT_FALSE(EffectName(code).empty()) << n;
  }
  // The gaps between the fixed codes, and codes beyond either end of the range, must have no
  // entry.
  for (int code : {0, 2, 3, 4, 6, 8, 10, 12, 164, -5}) {
    EXPECT_EQ(FindEffect(code), nullptr) << code;
    EXPECT_EQ(EffectName(code), "") << code;
  }
}

TEST(FixedEffects, CrossFadeBlendsEveryPixelByProgress) {
  const QImage a = Noise(37, 23, 1), b = Noise(37, 23, 2);
  for (double p : {0.1, 0.5, 0.8}) {
    QImage out;
    RenderEffectFrame(1, a, b, p, 7, out);
    ASSERT_EQ(out.size(), a.size());
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y), po = out.pixel(x, y);
        auto near = [&](int ca, int cb, int co) {
          // One level of slack allows for rounding: half way from 10 to 21 is 15.5, so both 15 and
          // 16 pass.
          return std::abs(ca + (cb - ca) * p - co) <= 1.0;
        };
        ASSERT_TRUE(near(qRed(pa), qRed(pb), qRed(po)) &&
                    near(qGreen(pa), qGreen(pb), qGreen(po)) &&
                    near(qBlue(pa), qBlue(pb), qBlue(po)))
            << "p " << p << " at " << x << "," << y;
      }
  }
}

TEST(FixedEffects, WipesUncoverTheNewPictureFromTheirEdge) {
  // 40 x 20 at a quarter: 10 columns or 5 rows of the new picture.
  const QImage a = Noise(40, 20, 3), b = Noise(40, 20, 4);
  // The far edges start at the full side less the uncovered part: 40 - 10 = 30 for code 7 and 20 -
  // 5 = 15 for code 11.
  const struct {
    int Code;
    bool (*FromNew)(int x, int y);
  } cases[] = {
      {5, [](int x, int) { return x < 10; }},
      {7, [](int x, int) { return x >= 30; }},
      {9, [](int, int y) { return y < 5; }},
      {11, [](int, int y) { return y >= 15; }},
  };
  for (const auto& c : cases) {
    QImage out;
    RenderEffectFrame(c.Code, a, b, 0.25, 0, out);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(out.pixel(x, y), (c.FromNew(x, y) ? b : a).pixel(x, y))
            << "code " << c.Code << " at " << x << "," << y;
  }
}

TEST(FixedEffects, EndsAreExactAndProgressIsClamped) {
  const QImage a = Noise(16, 9, 5), b = Noise(16, 9, 6);
  for (int code : {1, 5, 7, 9, 11}) {
    // One buffer serves all four calls of a code, so the first frame at 1.0 must replace every
    // pixel left by the start picture.
    QImage out;
    for (double p : {0.0, -2.0}) {
      RenderEffectFrame(code, a, b, p, 0, out);
      EXPECT_EQ(out, a) << code << " at " << p;
    }
    for (double p : {1.0, 7.5}) {
      RenderEffectFrame(code, a, b, p, 0, out);
      EXPECT_EQ(out, b) << code << " at " << p;
    }
  }
}

TEST(RenderEffectFrame, KeepsTheFormatAndHandlesOddInput) {
  const QImage a = Noise(12, 8, 7).convertToFormat(QImage::Format_RGB32);
  const QImage b = Noise(12, 8, 8).convertToFormat(QImage::Format_RGB32);
  QImage out;
  RenderEffectFrame(5, a, b, 0.5, 0, out);
  EXPECT_EQ(out.format(), QImage::Format_RGB32);
  // Half of 12 columns is 6, so column 0 is already new and column 11 still old.
  EXPECT_EQ(out.pixel(0, 0), b.pixel(0, 0));
  EXPECT_EQ(out.pixel(11, 0), a.pixel(11, 0));

  // The caller renders over its own start picture: the inputs are read first.
  QImage self = a;
  RenderEffectFrame(5, self, b, 0.5, 0, self);
  EXPECT_EQ(self.pixel(0, 0), b.pixel(0, 0));
  EXPECT_EQ(self.pixel(11, 0), a.pixel(11, 0));

  // An out buffer shared with another image is not drawn over in place.
  QImage shared = Noise(12, 8, 9).convertToFormat(QImage::Format_RGB32);
  // This must be a deep copy. A plain assignment would share its pixels with shared and into, and
  // drawing in place would then change both sides of the comparison unnoticed.
  const QImage sharedCopy = shared.copy();
  QImage into = shared;
  RenderEffectFrame(5, a, b, 0.5, 0, into);
  EXPECT_EQ(shared, sharedCopy);

  // The view changed size between capture and run: the end picture alone.
  RenderEffectFrame(5, Noise(10, 8, 1), b, 0.5, 0, out);
  // The start is 10 pixels wide and the end 12, so the two cannot be matched pixel for pixel.
  EXPECT_EQ(out, b);
  // No start picture at all.
  RenderEffectFrame(5, QImage(), b, 0.5, 0, out);
  EXPECT_EQ(out, b);

  // Other formats are drawn as premultiplied ARGB.
  RenderEffectFrame(5, a.convertToFormat(QImage::Format_RGB888),
                    b.convertToFormat(QImage::Format_RGB888), 0.5, 0, out);
  EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
  // Comparing with b still works because the noise is fully opaque: neither dropping the alpha nor
  // premultiplying changes a colour.
  EXPECT_EQ(out.pixel(0, 0), b.pixel(0, 0));

  // An unknown code cross-fades.
  QImage fade;
  RenderEffectFrame(1, a, b, 0.3, 0, fade);
  // Code 2 lies in the gap between 1 and 5, so it must draw the same frame as code 1 at the same
  // progress.
  RenderEffectFrame(2, a, b, 0.3, 0, out);
  EXPECT_EQ(out, fade);
}

}  // namespace
}  // namespace qv
