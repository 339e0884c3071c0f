// The strip against the picture source's workers: closing the browser while thumbnails
// are still coming, the focused item's picture coming first, and every item getting its
// own picture. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

#include "browser/window/thumb_strip.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

QColor Hue(int i) {
  return QColor::fromHsv((i * 37) % 360, 200, 200);
}

// A show of count pictures, each with a stored thumbnail of its own colour; slow ones are
// large enough that the workers are still decoding when the strip goes.
class StripThreads : public ::testing::Test {
 protected:
  void Build(int count, bool slow, int workers = 2) {
    static const TBytes big = test::PngBytes(2400, 1800, QColor(90, 140, 200));
    test::TShowSpec contents;
    for (int i = 0; i < count; ++i)
      contents.Images.push_back({"p" + std::to_string(i) + ".png", 0, test::Bytes("x"), 0, 40, 30,
                                 8, slow ? big : test::PngBytes(40 + i % 30, 30 + i % 20, Hue(i))});
    const std::string show = dir.File("show.exe");
    TPictureSource::TOptions o;
    o.Package = {show, test::WriteShow(show, contents)};
    o.Workers = workers;
    o.ThumbnailWorkers = 0;
    source = std::make_unique<TPictureSource>(o);
  }
  std::unique_ptr<TThumbStrip> Strip() {
    auto strip = std::make_unique<TThumbStrip>();
    strip->resize(800, 171);
    strip->UseSource(source.get());
    for (int i = 0; i < Count; ++i)
      strip->AddItem({"p" + std::to_string(i) + ".png", "", 40, 30, 100, 8, {}}, i);
    return strip;
  }
  int Count = 0;
  test::TTempDir dir;
  std::unique_ptr<TPictureSource> source;
};

bool AnyDelivered(const TThumbStrip& strip) {
  for (int i = 0; i < strip.Count(); ++i)
    if (!strip.Item(i).Bitmap.isNull()) return true;
  return false;
}

TEST_F(StripThreads, ClosingWhileThumbnailsDecode) {
  Count = 40;
  Build(Count, true);
  for (int round = 0; round < 4; ++round) {
    auto strip = Strip();
    strip->StartDecoding();
    // Some results delivered, others still queued or in the workers' hands.
    if (round % 2) {
      QDeadlineTimer deadline(10000);
      while (!AnyDelivered(*strip) && !deadline.hasExpired()) QCoreApplication::processEvents();
      ASSERT_TRUE(AnyDelivered(*strip)) << "round " << round;
    }
    strip.reset();
    // Answers posted before the strip went, and those of the work still under way, find
    // it gone and touch nothing (a crash here, or a report under the sanitizers).
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    source->Cancel();
    source->WaitIdle();
    QCoreApplication::processEvents();
  }
}

TEST_F(StripThreads, TheFocusedItemComesFirst) {
  Count = 40;
  Build(Count, true, 1);
  auto strip = Strip();
  strip->SelectThumbnail(30, true);  // far to the right: scrolled into view
  strip->StartDecoding();
  QDeadlineTimer deadline(10000);
  while (!AnyDelivered(*strip) && !deadline.hasExpired()) QCoreApplication::processEvents();
  EXPECT_FALSE(strip->Item(30).Bitmap.isNull());
  EXPECT_TRUE(strip->Item(0).Bitmap.isNull());
  source->Cancel();
  source->WaitIdle();
}

TEST_F(StripThreads, EveryItemGetsItsOwnPicture) {
  Count = 60;
  Build(Count, false);
  auto strip = Strip();
  strip->StartDecoding();
  strip->WaitForDecoding();
  ASSERT_TRUE(strip->AllDecoded());
  for (int i = 0; i < strip->Count(); ++i) {
    const QImage& b = strip->Item(i).Bitmap;
    ASSERT_FALSE(b.isNull()) << i;
    EXPECT_EQ(b.pixelColor(b.width() / 2, b.height() / 2).rgb(), Hue(i).rgb()) << i;
    // Scaled once to the size it is drawn at.
    const TIntRect r = ThumbPictureRect(40 + i % 30, 30 + i % 20, 0, 0);
    EXPECT_EQ(b.size(), QSize(r.Width, r.Height)) << i;
  }
}

}  // namespace
}  // namespace qv
