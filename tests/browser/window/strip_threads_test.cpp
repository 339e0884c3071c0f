// The strip's workers against the window's life: closing the browser while thumbnails
// decode, and a full decode giving each item the picture decoded on one thread. Run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

#include "browser/window/thumb_strip.h"
#include "support/qt/test_pictures.h"

namespace qv {
namespace {

std::vector<uint8_t> Thumb(int i) {
  return test::PngBytes(40 + i % 30, 30 + i % 20, QColor::fromHsv((i * 37) % 360, 200, 200));
}

// A thumbnail large enough that the workers are still decoding when the strip goes.
const std::vector<uint8_t>& SlowThumb() {
  static const std::vector<uint8_t> bytes = test::PngBytes(2400, 1800, QColor(90, 140, 200));
  return bytes;
}

void Fill(TThumbStrip& strip, int count, bool slow = false) {
  strip.resize(800, 171);
  for (int i = 0; i < count; ++i)
    strip.AddItem({"p" + std::to_string(i) + ".png", "", 40, 30, 100, 8, {}},
                  slow ? SlowThumb() : Thumb(i));
}

// Counts the events the application hands to one object, watched by its address, also
// after the object is gone.
class TEventsTo : public QObject {
 public:
  explicit TEventsTo(const void* watched) : FWatched(watched) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TEventsTo() override { QCoreApplication::instance()->removeEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent*) override {
    if (static_cast<const void*>(receiver) == FWatched) ++Count;
    return false;
  }

 private:
  const void* FWatched;
};

TEST(StripThreads, ClosingWhileThumbnailsDecode) {
  for (int round = 0; round < 6; ++round) {
    auto strip = std::make_unique<TThumbStrip>();
    Fill(*strip, 40, true);
    strip->StartDecoding();
    // Some results delivered, others still queued or in the workers' hands.
    if (round % 2) {
      auto delivered = [&] {
        for (int i = 0; i < strip->Count(); ++i)
          if (!strip->Item(i).Bitmap.isNull()) return true;
        return false;
      };
      QDeadlineTimer deadline(10000);
      while (!delivered() && !deadline.hasExpired()) QCoreApplication::processEvents();
      ASSERT_TRUE(delivered()) << "round " << round;
    }
    const void* address = strip.get();
    strip.reset();
    // Results posted by the workers before the strip went must not reach it, and no
    // worker is left to post after it: the thumbnails are large, so the workers are in
    // the middle of one when the strip goes, and one it did not wait for would post to
    // the strip's old address (or crash on it).
    TEventsTo gone(address);
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    EXPECT_EQ(gone.Count, 0) << "round " << round;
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
