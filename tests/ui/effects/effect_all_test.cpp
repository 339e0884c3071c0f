// One table-driven pass over every list number 1 ... 156: exact ends, a half-time
// frame unlike both pictures and unlike every other effect's, masks that only ever
// take pixels from the two pictures, growing masks, reproducible randomness, and no
// trouble with tiny pictures.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <map>

#include "ui/effects/effect_table.h"
#include "ui/effects/test_pictures.h"

namespace qv {
namespace {

using test::Noise;

constexpr int kW = 120, kH = 72;

struct TPair {
  QImage From = Noise(kW, kH, 11), To = Noise(kW, kH, 12);
};

QImage Frame(int code, const TPair& pics, double p, uint32_t seed = 99) {
  QImage out;
  RenderEffectFrame(code, pics.From, pics.To, p, seed, out);
  return out;
}

// How many pixels come from the new picture; -1 if a pixel comes from neither.
int NewPixels(const QImage& frame, const TPair& pics) {
  int count = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const QRgb v = frame.pixel(x, y);
      if (v == pics.To.pixel(x, y))
        ++count;
      else if (v != pics.From.pixel(x, y))
        return -1;
    }
  return count;
}

TEST(AllEffects, EndsAreExactAndHalfTimeIsNeitherPicture) {
  const TPair pics;
  for (int n = 1; n <= 156; ++n) {
    const int code = EffectCodeOfListNumber(n);
    SCOPED_TRACE(EffectName(code));
    EXPECT_EQ(Frame(code, pics, 0), pics.From) << n;
    EXPECT_EQ(Frame(code, pics, 1), pics.To) << n;
    const QImage half = Frame(code, pics, 0.5);
    EXPECT_EQ(half.size(), pics.From.size());
    EXPECT_NE(half, pics.From) << n;
    EXPECT_NE(half, pics.To) << n;
  }
}

TEST(AllEffects, NoTwoEffectsDrawTheSameHalfTimeFrame) {
  const TPair pics;
  std::map<QByteArray, int> seen;  // frame digest -> list number
  for (int n = 1; n <= 156; ++n) {
    const QImage half = Frame(EffectCodeOfListNumber(n), pics, 0.5);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(half.constBits(), half.sizeInBytes()), QCryptographicHash::Sha1);
    const auto [it, fresh] = seen.emplace(digest, n);
    EXPECT_TRUE(fresh) << "list number " << n << " (" << EffectName(EffectCodeOfListNumber(n))
                       << ") draws the same frame as " << it->second << " ("
                       << EffectName(EffectCodeOfListNumber(it->second)) << ")";
  }
}

TEST(AllEffects, MasksTakeEachPixelFromOnePictureAndGrow) {
  const TPair pics;
  for (int n = 1; n <= 156; ++n) {
    const int code = EffectCodeOfListNumber(n);
    if (!FindEffect(code)->Masked) continue;
    SCOPED_TRACE(EffectName(code));
    int last = 0;
    for (double p : {0.2, 0.5, 0.8}) {
      const int count = NewPixels(Frame(code, pics, p), pics);
      ASSERT_GE(count, 0) << "list number " << n << " mixes pixels at " << p;
      EXPECT_GT(count, last) << "list number " << n << " at " << p;
      last = count;
    }
  }
}

TEST(AllEffects, FramesDependOnlyOnTheirInputs) {
  // The same call twice gives the same frame, even with another frame drawn in
  // between into the same buffer; the seed changes only the random effects.
  const TPair pics;
  for (int n = 1; n <= 156; ++n) {
    const int code = EffectCodeOfListNumber(n);
    QImage out;
    RenderEffectFrame(code, pics.From, pics.To, 0.4, 5, out);
    const QImage first = out.copy();
    RenderEffectFrame(code, pics.From, pics.To, 0.7, 5, out);
    RenderEffectFrame(code, pics.From, pics.To, 0.4, 5, out);
    EXPECT_EQ(out, first) << n;
    const TEffectFamily family = FindEffect(code)->Family;
    const bool random = family == TEffectFamily::RandomCells || family == TEffectFamily::RaggedWipe;
    EXPECT_EQ(Frame(code, pics, 0.4, 6) != first, random) << n;
  }
}

TEST(AllEffects, TinyPicturesAreDrawnWithoutTrouble) {
  for (QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 3), QSize(7, 5)}) {
    const QImage a = Noise(size.width(), size.height(), 1);
    const QImage b = Noise(size.width(), size.height(), 2);
    for (int n = 1; n <= 156; ++n)
      for (double p : {0.01, 0.5, 0.99}) {
        QImage out;
        RenderEffectFrame(EffectCodeOfListNumber(n), a, b, p, 3, out);
        ASSERT_EQ(out.size(), size) << n;
      }
  }
}

}  // namespace
}  // namespace qv
