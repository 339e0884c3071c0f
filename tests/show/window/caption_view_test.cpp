// The caption steps on a real image view (offscreen): fitting, the layer's life, and
// what the composed view shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/catalogue.h"
#include "app/settings_json.h"
#include "picture/picture_reader.h"
#include "compose/caption_render.h"
#include "compose/caption_test_support.h"
#include "support/qt/test_pictures.h"
#include "ui/image_view.h"

namespace qv {
namespace {

TSSExeSettings Plain() {
  TSSExeSettings s = test::PlainCaptionSettings();
  s.SS_Text = "Caption";
  return s;
}

class CaptionView : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<TImageView>();
    view->resize(800, 600);
    view->SetBackgroundColor(Qt::black);
  }
  void Show(const QImage& picture, const TSSExeSettings& s) {
    view->SetPicture(picture, test::FactsOf(picture));
    ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  }
  std::unique_ptr<TImageView> view;
  TStoredImageFacts stored;
};

TEST_F(CaptionView, LayerIsRebuiltPerPictureAndGoneWhenBlank) {
  TSSExeSettings s = Plain();
  Show(test::SolidImage(800, 600, Qt::gray), s);
  ASSERT_EQ(view->LayerCount(), 2);
  EXPECT_EQ(view->CurrentLayer(), 0);
  const QImage first = view->Composition();

  // A template whose placeholders all expand to nothing (no EXIF): no caption, and the
  // previous one is gone even though the picture was not reloaded.
  s.SS_Text = "($E)($H1)\r\n ($J)";
  ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  EXPECT_EQ(view->LayerCount(), 1);
  EXPECT_EQ(view->CurrentLayer(), 0);
  EXPECT_NE(view->Composition(), first);

  // Off: nothing is done at all.
  s.SS_Text = "Caption";
  s.SS_UseText = false;
  Show(test::SolidImage(800, 600, Qt::gray), s);
  EXPECT_EQ(view->LayerCount(), 1);
}

TEST_F(CaptionView, OpacityReadBackFromTheComposition) {
  TSSExeSettings s = Plain();
  s.SS_TextBackground = true;
  s.SS_TextBackgroundColor = 0xFFFFFF;
  s.SS_TextColor = 0xFFFFFF;
  s.SS_TextPosition = 0;
  s.SS_TextX = 100;
  s.SS_TextY = 100;
  for (auto [trans, want] : {std::pair{0, 100}, {50, 178}, {100, 255}}) {
    s.SS_TextTrans = trans;
    Show(test::SolidImage(800, 600, QColor(100, 100, 100)), s);
    ASSERT_EQ(view->LayerCount(), 2);
    view->SetCurrentLayer(1);
    EXPECT_NEAR(view->LayerOpacity() * 255, CaptionOpacity(trans), 0.01);
    view->SetCurrentLayer(0);
    const QColor c = view->Composition().pixelColor(105, 105);
    EXPECT_NEAR(c.red(), want, 2) << trans;
    EXPECT_NEAR(view->Composition().pixelColor(95, 95).red(), 100, 1);
  }
}

TEST_F(CaptionView, SmallPictureKeepsItsSizeAndItsOwnEdges) {
  TSSExeSettings s = Plain();
  s.SS_TextX = -20;
  s.SS_TextY = -10;
  Show(test::SolidImage(400, 300, Qt::gray), s);
  EXPECT_EQ(view->PictureWidth(), 400);
  EXPECT_EQ(view->PictureHeight(), 300);
  view->SetCurrentLayer(1);
  const QPoint corner =
      view->LayerPosition() + QPoint(view->LayerBitmap().width(), view->LayerBitmap().height());
  view->SetCurrentLayer(0);
  EXPECT_EQ(corner, QPoint(380, 290));
}

TEST_F(CaptionView, LargeOrStretchedPicturesAreFittedFirst) {
  struct Case {
    QSize picture, viewSize;
    bool stretch;
    QSize want;
  } cases[] = {
      {{2000, 500}, {600, 1000}, false, {600, 150}},  // wide picture, tall window
      {{500, 2000}, {1000, 600}, false, {150, 600}},  // tall picture, wide window
      {{400, 300}, {800, 800}, true, {800, 600}},     // stretched
      {{400, 300}, {800, 800}, false, {400, 300}},    // left alone
  };
  for (const Case& c : cases) {
    view->resize(c.viewSize);
    TSSExeSettings s = Plain();
    s.SS_Stretch = c.stretch;
    Show(test::SolidImage(c.picture.width(), c.picture.height(), Qt::gray), s);
    EXPECT_EQ(QSize(view->PictureWidth(), view->PictureHeight()), c.want);
    // The caption sits on the fitted picture's corner.
    view->SetCurrentLayer(1);
    EXPECT_EQ(
        view->LayerPosition() + QPoint(view->LayerBitmap().width(), view->LayerBitmap().height()),
        QPoint(c.want.width(), c.want.height()));
    view->SetCurrentLayer(0);
  }
}

TEST_F(CaptionView, PictureFittedAheadGivesTheSameCaption) {
  TSSExeSettings s = Plain();
  s.SS_Text = "($A) x ($B)";
  s.SS_TextShadow = true;
  const QImage big = test::SolidImage(1600, 1200, Qt::gray);
  view->SetPicture(big, test::FactsOf(big));
  ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  view->SetCurrentLayer(1);
  const QImage layer = view->LayerBitmap().copy();
  const QPoint pos = view->LayerPosition();

  view->SetPicture(test::SolidImage(800, 600, Qt::gray),
                   test::FactsOf(big));  // fitted ahead, own facts
  ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  view->SetCurrentLayer(1);
  EXPECT_EQ(view->LayerBitmap(), layer);
  EXPECT_EQ(view->LayerPosition(), pos);
  // "($A) x ($B)" read the picture's own size, not the fitted one.
  const auto want = ComposeCaptionLayer({"1600 x 1200"}, s, 800, 600, 7);
  EXPECT_EQ(layer, want->Bitmap);
}

TEST_F(CaptionView, UprightSizeOfATurnedPhoto) {
  QFile f(QV_TEST_DATA "/pictures/samsung_gt-i9000_orient6.jpg");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const TPicture pic = ReadPicture(f.readAll());
  TSSExeSettings s = Plain();
  s.SS_Text = "($A)x($B)";
  view->SetPicture(pic.Image, pic.Facts);
  ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  view->SetCurrentLayer(1);
  EXPECT_EQ(view->LayerBitmap(), ComposeCaptionLayer({"480x640"}, s, 450, 600, 7)->Bitmap);
}

// A demo photo with the builder's default caption, saved for a look (caption_demo.png
// beside the test program): file name and capture date at the bottom right, white with
// a soft black shadow.
TEST_F(CaptionView, DefaultCaptionOnADemoPhoto) {
  QFile f(QV_TEST_DATA "/pictures/canon_ixus_v3.jpg");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const TPicture pic = ReadPicture(f.readAll());
  ASSERT_GT(pic.Facts.ExifDateTime, 0);
  const TSSExeSettings s = DefaultShowSettings();
  view->resize(1024, 768);
  stored.FileName = "D:\\Photos\\canon_ixus_v3.jpg";
  stored.ExifDateTime = pic.Facts.ExifDateTime;
  view->SetPicture(pic.Image, pic.Facts);
  const QImage bare = view->Composition();
  ShowCaption(view->Canvas(), s, view->Facts(), stored, 7);
  ASSERT_EQ(view->LayerCount(), 2);
  const QImage shot = view->Composition();
  shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("caption_demo.png"));

  // What the caption changed: white glyphs and dark shadow, all near the picture's
  // bottom-right corner (10 pixels in from both edges).
  const QRect picture = view->PictureRect();
  QRect changed;
  int white = 0, dark = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixel(x, y) == bare.pixel(x, y)) continue;
      changed |= QRect(x, y, 1, 1);
      const QColor c = shot.pixelColor(x, y);
      white += c.lightness() > 245;
      dark += c.lightness() < 40;
    }
  EXPECT_GT(white, 200);
  EXPECT_GT(dark, 100);
  EXPECT_LE(changed.right(), picture.right() - 10 + 3);
  EXPECT_LE(changed.bottom(), picture.bottom() - 10 + 3);
  EXPECT_GT(changed.right(), picture.right() - 20);
  EXPECT_LT(changed.height(), 40);
}

}  // namespace
}  // namespace qv
