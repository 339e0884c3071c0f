// Where the pixels of moving, scaled and blended effects come from: each case names an
// effect and says, for every pixel of a 40 x 20 frame, which pixel of which picture it
// shows (or which blend).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ui/effects/effect_table.h"
#include "ui/effects/test_pictures.h"

namespace qv {
namespace {

using test::Noise;

int CodeNamed(const std::string& name) {
  for (int code = 1; code <= 163; ++code)
    if (EffectName(code) == name) return code;
  ADD_FAILURE() << "no effect named " << name;
  return 0;
}

constexpr int kW = 40, kH = 20;

struct TSource {
  const QImage* Picture;  // nullptr: outside both pictures (not expected)
  int X, Y;
};

TEST(EffectGeometry, MovedAndScaledPicturesLandWhereTheyShould) {
  const QImage a = Noise(kW, kH, 21), b = Noise(kW, kH, 22);
  const struct {
    const char* Name;
    double P;
    std::function<TSource(int x, int y)> Source;
  } cases[] = {
      // A quarter of the way: 10 columns or 5 rows have moved.
      {"push from the left", 0.25,
       [&](int x, int y) {
         return x < 10 ? TSource{&b, x + 30, y} : TSource{&a, x - 10, y};
       }},
      {"push from the bottom", 0.25,
       [&](int x, int y) {
         return y >= 15 ? TSource{&b, x, y - 15} : TSource{&a, x, y + 5};
       }},
      {"slide in from the top left", 0.25,
       [&](int x, int y) {
         return x < 10 && y < 5 ? TSource{&b, x + 30, y + 15} : TSource{&a, x, y};
       }},
      {"slide out towards the top left", 0.25,
       [&](int x, int y) {
         return x < 30 && y < 15 ? TSource{&a, x + 10, y + 5} : TSource{&b, x, y};
       }},
      // Halves of 20 columns, each a quarter (5 columns) of the way out.
      {"split apart horizontally", 0.25,
       [&](int x, int y) {
         if (x < 15) return TSource{&a, x + 5, y};
         if (x >= 25) return TSource{&a, x - 5, y};
         return TSource{&b, x, y};
       }},
      // Half way: the new picture squeezed into the left half, the old into the right.
      {"stretch in from the left", 0.5,
       [&](int x, int y) {
         return x < 20 ? TSource{&b, 2 * x + 1, y} : TSource{&a, 2 * (x - 20) + 1, y};
       }},
      {"zoom in from the top left", 0.5,
       [&](int x, int y) {
         return x < 20 && y < 10 ? TSource{&b, 2 * x + 1, 2 * y + 1} : TSource{&a, x, y};
       }},
  };
  for (const auto& c : cases) {
    QImage out;
    RenderEffectFrame(CodeNamed(c.Name), a, b, c.P, 0, out);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const TSource s = c.Source(x, y);
        ASSERT_EQ(out.pixel(x, y), s.Picture->pixel(s.X, s.Y)) << c.Name << " at " << x << "," << y;
      }
  }
}

// Every channel of v within 1 of the blend of p and q with q's share w.
bool Blends(QRgb v, QRgb p, QRgb q, double w) {
  auto near = [&](int cp, int cq, int cv) { return std::abs(cp + (cq - cp) * w - cv) <= 1.0; };
  return near(qRed(p), qRed(q), qRed(v)) && near(qGreen(p), qGreen(q), qGreen(v)) &&
         near(qBlue(p), qBlue(q), qBlue(v));
}

TEST(EffectGeometry, FadesThroughAColourPassTheColourHalfWay) {
  const QImage a = Noise(kW, kH, 23), b = Noise(kW, kH, 24);
  const struct {
    const char* Name;
    QRgb Colour;
  } cases[] = {{"fade through black", qRgb(0, 0, 0)}, {"fade through white", qRgb(255, 255, 255)}};
  for (const auto& c : cases)
    for (double p : {0.2, 0.5, 0.7}) {
      QImage out;
      RenderEffectFrame(CodeNamed(c.Name), a, b, p, 0, out);
      const QImage& pic = p < 0.5 ? a : b;
      const double share = p < 0.5 ? 2 * p : 2 - 2 * p;  // of the colour
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_TRUE(Blends(out.pixel(x, y), pic.pixel(x, y), c.Colour, share))
              << c.Name << " at " << p << ", " << x << "," << y;
    }
}

TEST(EffectGeometry, SoftWipesBlendAcrossABandThatMovesFromTheirEdge) {
  // 40 columns, band 8 wide: at 0.5 the front stands at 24, so columns up to 16 are
  // new, 24 onwards old, and the share of the new picture falls across the band.
  const QImage a = Noise(kW, kH, 25), b = Noise(kW, kH, 26);
  QImage out;
  RenderEffectFrame(CodeNamed("soft wipe from the left"), a, b, 0.5, 0, out);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double share = std::clamp((24 - (x + 0.5)) / 8, 0.0, 1.0);
      ASSERT_TRUE(Blends(out.pixel(x, y), a.pixel(x, y), b.pixel(x, y), share)) << x << "," << y;
    }
}

}  // namespace
}  // namespace qv
