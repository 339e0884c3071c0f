// The strip's workers against the window's life: closing the browser while thumbnails
// decode, and a full decode giving each item the picture decoded on one thread. Run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "browser/window/thumb_strip.h"
#include "support/qt/test_pictures.h"

namespace qv {
namespace {

std::vector<uint8_t> Thumb(int i) {
  return test::PngBytes(40 + i % 30, 30 + i % 20, QColor::fromHsv((i * 37) % 360, 200, 200));
}

void Fill(TThumbStrip& strip, int count) {
  strip.resize(800, 171);
  for (int i = 0; i < count; ++i)
    strip.AddItem({"p" + std::to_string(i) + ".png", "", 40, 30, 100, 8, {}}, Thumb(i));
}

TEST(StripThreads, ClosingWhileThumbnailsDecode) {
  for (int round = 0; round < 6; ++round) {
    auto strip = std::make_unique<TThumbStrip>();
    Fill(*strip, 80);
    strip->StartDecoding();
    // Some results delivered, others still queued or in the workers' hands.
    if (round % 2) QCoreApplication::processEvents();
    strip.reset();
    // Results posted by the workers before the strip went must not reach it.
    QCoreApplication::processEvents();
  }
}

TEST(StripThreads, EveryItemGetsItsOwnPicture) {
  TThumbStrip strip;
  Fill(strip, 60);
  strip.StartDecoding();
  strip.WaitForDecoding();
  ASSERT_TRUE(strip.AllDecoded());
  for (int i = 0; i < strip.Count(); ++i)
    EXPECT_EQ(strip.Item(i).Bitmap, DecodeThumbnail(Thumb(i))) << i;
}

}  // namespace
}  // namespace qv
