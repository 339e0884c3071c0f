// The slideshow window under the offscreen platform, on a virtual clock: a three-picture
// show from activation to the end-of-show box, and the pause notice and control bar.
#include "show/window/slide_show.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "support/fake_timer.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"
#include "ui/image_view.h"
#include "ui/message_box.h"

namespace qv::test {
namespace {

class SlideShowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TShowSpec showSpec;
    showSpec.Images = {{"red.png", 0, PngBytes(80, 60, Qt::red)},
                       {"green.png", 0, PngBytes(80, 60, Qt::green)},
                       {"blue.png", 0, PngBytes(80, 60, Qt::blue)}};
    const std::string path = Dir.File("show.exe");
    Cat.UsePackage({path, WriteShow(path, showSpec)});
    Cat.UseSettings(&Settings);
    Settings.SS_DelayTime = 1;
    Settings.SS_BColor = 0x00102030;  // 0x00BBGGRR
    Cat.OpenImages(true);
    Cat.OpenMusic();
  }
  // The colour at the middle of the picture in the view.
  static QString Colour(TSlideShow& w) {
    const QImage& p = w.ImageView2->Picture();
    return p.pixelColor(p.width() / 2, p.height() / 2).name();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  TFakeClock Clock;
};

TEST_F(SlideShowWindowTest, PlaysThreePicturesToTheEndOfShowBox) {
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  std::vector<QString> seen;
  int64_t endAt = -1;
  bool visibleAtEnd = false;
  TMessageAnswers answers([&](const TMessageRequest& box) {
    endAt = Clock.NowMs();
    visibleAtEnd = w.isVisible();
    seen.push_back(box.Title + ": " + box.Text);
    EXPECT_EQ(box.Kind, TMsgKind::Information);
    EXPECT_EQ(box.Buttons, std::vector<TMsgButton>{TMsgButton::Ok});
    return TMsgButton::Ok;
  });
  w.show();
  Settle();
  EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(
      QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
      Qt::BlankCursor);
  seen.push_back(Colour(w));
  EXPECT_EQ(w.ImageView2->grab().toImage().pixelColor(1, 1).name(),
            "#302010");  // the show's colour
  for (int i = 0; i < 3; ++i) {
    Clock.Advance(1000);
    Settle();
    if (w.isVisible()) seen.push_back(Colour(w));
  }
  EXPECT_EQ(seen, (std::vector<QString>{"#ff0000", "#00ff00", "#0000ff", "信息: 幻灯播放结束。"}));
  EXPECT_EQ(endAt, 3000);
  EXPECT_TRUE(visibleAtEnd);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w.PosLabel->text(), "3 / 3");
}

TEST_F(SlideShowWindowTest, SpacePausesAndTheBarIsLaidOut) {
  Settings.SS_UseRepeat = true;
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  w.show();
  Settle();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(w.PosPanel->geometry(),
            QRect(int(std::lrint((screen.width() - 550) / 2.0)), screen.height() - 70, 550, 25));
  EXPECT_EQ(w.PauseMessage->geometry(),
            QRect(int(std::lrint((screen.width() - 361) / 2.0)), screen.height() - 110, 361, 24));
  EXPECT_EQ(w.PosBar->width(), 370);
  EXPECT_EQ(w.BntClose->x(), 529);
  EXPECT_FALSE(w.PosPanel->isVisible());

  QTest::keyClick(w.ImageView2, Qt::Key_Space);
  EXPECT_TRUE(w.PauseMessage->isVisible());
  EXPECT_TRUE(w.PosPanel->isVisible());
  EXPECT_TRUE(w.BntPlay->isVisible());
  EXPECT_FALSE(w.BntPause->isVisible());
  EXPECT_EQ(w.Label1->text(), "- 按空格或鼠标左键继续...");
  Clock.Advance(10000);
  Settle();
  EXPECT_EQ(Colour(w), "#ff0000");  // nothing moves while paused
  EXPECT_TRUE(w.PosPanel->isVisible());

  // A click on the bar's right end seeks to the last picture and stays paused.
  QTest::mouseClick(w.PosBar, Qt::LeftButton, {}, QPoint(369, 9));
  Clock.Advance(100);
  Settle();
  EXPECT_EQ(Colour(w), "#0000ff");
  EXPECT_EQ(w.PosLabel->text(), "3 / 3");
  EXPECT_EQ(w.PosBar->value(), 3);

  // Space again resumes: the next picture (round to the first) 100 ms later.
  QTest::keyClick(w.ImageView2, Qt::Key_Space);
  EXPECT_FALSE(w.PauseMessage->isVisible());
  Clock.Advance(100);
  Settle();
  EXPECT_EQ(Colour(w), "#ff0000");
  QTest::keyClick(w.ImageView2, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

// The bar's buttons are drawn at the screen's density: the Pause bars (x 4 to 7 and 9 to
// 12 of the 16 x 16 glyph) have hard edges on a screen with two device pixels a pixel.
TEST_F(SlideShowWindowTest, ButtonGlyphsAreSharpAtADevicePixelRatioOfTwo) {
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  const QImage pause = w.BntPause->icon()
                           .pixmap(QSize(16, 16), 2.0)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(pause.size(), QSize(32, 32));
  const int y = 16;
  EXPECT_EQ(qAlpha(pause.pixel(7, y)), 0);
  EXPECT_EQ(qAlpha(pause.pixel(8, y)), 255);
  EXPECT_EQ(qAlpha(pause.pixel(13, y)), 255);
  EXPECT_EQ(qAlpha(pause.pixel(14, y)), 0);
  EXPECT_EQ(qAlpha(pause.pixel(18, y)), 255);
}

TEST_F(SlideShowWindowTest, ATickDuringAWipeIsSkipped) {
  // A right-to-left wipe of 2260 ms against the 2200 ms interval: the picture after
  // the first comes at 4400 ms, and halfway through its wipe the right half of the
  // view already shows it.
  Settings.SS_DelayTime = 2;
  Settings.SS_UseEffects = true;
  Settings.SS_EffectList = "3";
  Settings.SS_TransitionalTime = 2;
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  w.ImageView2->SetClock(&Clock);
  w.show();
  Settle();
  std::vector<std::pair<int64_t, QString>> changes;
  QString last;
  auto run = [&](int64_t until) {
    while (Clock.NowMs() < until) {
      Clock.Advance(10);
      w.ImageView2->TransitionTick();
      Settle();
      if (!w.ImageView2->TransitionRunning() && Colour(w) != last)
        changes.push_back({Clock.NowMs(), last = Colour(w)});
    }
  };
  run(4400 + 1130);
  const QImage half = w.ImageView2->grab().toImage();
  const QRect pic = w.ImageView2->PictureRect();
  const int y = pic.center().y();
  EXPECT_EQ(half.pixelColor(pic.right() - 5, y).name(), "#00ff00");
  EXPECT_EQ(half.pixelColor(pic.left() + 5, y).name(), "#ff0000");
  run(5000);
  // The first picture's wipe from the blank view ends at 2260 (the tick at 2200 is
  // skipped); the second picture is in place once its wipe has run from 4400.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].second, "#ff0000");
  run(6700);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::make_pair(int64_t(4400 + 2260), QString("#00ff00")));
  w.done(0);
}

TEST_F(SlideShowWindowTest, EveryPictureGetsItsCaption) {
  Settings.SS_UseText = true;
  Settings.SS_Text = "Quorvex";
  Settings.SS_TextSize = 12;
  Settings.SS_TextColor = 0x00FFFFFF;
  Settings.SS_TextTrans = 100;
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  w.show();
  Settle();
  EXPECT_EQ(w.ImageView2->LayerCount(), 2);
  EXPECT_EQ(w.ImageView2->CurrentLayer(), 0);
  Clock.Advance(1000);
  Settle();
  EXPECT_EQ(Colour(w), "#00ff00");
  EXPECT_EQ(w.ImageView2->LayerCount(), 2);
  w.done(0);
}

}  // namespace
}  // namespace qv::test
