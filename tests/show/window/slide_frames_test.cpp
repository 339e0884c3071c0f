// The frames of a show made into a video and the slideshow window agree: the window
// draws each slide through the frame compositor's steps on its view, and a video frame
// of the same slide at the same size, a slide at rest or halfway through a transition,
// is the same picture, caption included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include "compose/slide_compositor.h"
#include "picture/picture_source.h"
#include "show/motion_curve.h"
#include "show/window/slide_show.h"
#include "support/fake_timer.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"
#include "ui/image_view.h"

namespace qv::test {
namespace {

// A picture with detail in both directions, larger than the screen, so that fitting
// and smoothing show in every pixel.
TBytes PatternPng(int w, int h, QColor a, QColor b) {
  return PngBytesOf(StripedPicture(w, h, a, b, w / 3));
}

QImage Rgb(const QImage& img) {
  return img.convertToFormat(QImage::Format_RGB32);
}

class SlideFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    TShowSpec show;
    show.Images = {{"first.png", 0, PatternPng(1600, 1000, Qt::darkBlue, Qt::yellow)},
                   {"second.png", 0, PatternPng(900, 1400, Qt::red, Qt::darkGreen)}};
    const std::string path = Dir.File("show.exe");
    Cat.UsePackage({path, WriteShow(path, show)});
    Cat.UseSettings(&Settings);
    Settings.SS_DelayTime = 3;
    Settings.SS_BColor = 0x00102030;
    Settings.SS_Smooth = true;
    Settings.SS_UseEffects = true;
    Settings.SS_EffectList = "1";  // the cross-fade: the same frame whatever the seed
    Settings.SS_TransitionalTime = 0;
    Settings.SS_UseText = true;
    Settings.SS_Text = "Quorvex ($C2)";
    Settings.SS_TextSize = 18;
    Settings.SS_TextColor = 0x00FFFFFF;
    Settings.SS_TextTrans = 100;
    Cat.OpenImages(true);
    Cat.OpenMusic();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Runs the window's clock in steps of 10 ms until the view's state is `running`.
  void RunUntil(TSlideShow& w, bool running) {
    for (int i = 0; i < 1000 && w.ImageView2->TransitionRunning() != running; ++i) {
      Clock.Advance(10);
      w.ImageView2->TransitionTick();
      Settle();
    }
    ASSERT_EQ(w.ImageView2->TransitionRunning(), running);
  }
  TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  TFakeClock Clock;
};

TEST_F(SlideFrames, ASlideAtRestAndHalfwayThroughItsTransitionMatchTheScreen) {
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  w.ImageView2->SetClock(&Clock);
  w.show();
  Settle();
  RunUntil(w, false);  // the first slide has come in from the blank screen
  ASSERT_TRUE(w.Shown());
  TFrameCompositor frames(Settings, Cat.OSClass(), w.ImageView2->size());
  const QImage first = frames.Slide(w.Shown().get());
  ASSERT_EQ(first.size(), w.ImageView2->size());
  EXPECT_EQ(Rgb(w.ImageView2->grab().toImage()), Rgb(first));

  // The caption is there, where the screen has it: without it the frame differs.
  TSSExeSettings plain = Settings;
  plain.SS_UseText = false;
  TFrameCompositor plainFrames(plain, Cat.OSClass(), w.ImageView2->size());
  EXPECT_NE(Rgb(plainFrames.Slide(w.Shown().get())), Rgb(first));

  // Halfway through the cross-fade into the second slide (1500 ms long).
  RunUntil(w, true);
  Clock.Advance(750);
  w.ImageView2->TransitionTick();
  Settle();
  const QImage second = frames.Slide(w.Shown().get());
  QImage half;
  TFrameCompositor::Transition(1, first, second, 0.5, 7, half);
  EXPECT_EQ(Rgb(w.ImageView2->grab().toImage()), Rgb(half));

  RunUntil(w, false);
  EXPECT_EQ(Rgb(w.ImageView2->grab().toImage()), Rgb(second));
  w.done(0);
}

TEST_F(SlideFrames, AMovingShowMovesOnScreenAsInTheVideo) {
  TShowSpec show;
  show.WithMotion = true;
  show.Images = {{"first.png", 0, PatternPng(1600, 1000, Qt::darkBlue, Qt::yellow)},
                 {"second.png", 0, PatternPng(900, 1400, Qt::red, Qt::darkGreen)}};
  show.Images[0].Motion = "auto";
  show.Images[1].Motion = "0 0 0.8 0.8 0.2 0.2 0.8 0.8";
  const std::string path = Dir.File("moving.exe");
  Cat.UsePackage({path, WriteShow(path, show)});
  Cat.OpenImages(true);
  ASSERT_EQ(Cat.MotionMode(), TMotionMode::Gentle);
  TSlideShow w(Cat, Settings, nullptr, Clock.Factory());
  ASSERT_TRUE(w.Moving());
  w.SetClock(&Clock);
  w.show();
  Settle();
  const int64_t appeared = Clock.NowMs();  // the first picture is there from the start
  RunUntil(w, false);                      // its transition from the blank screen is over
  auto grab = [&] { return Rgb(w.ImageView2->grab().toImage()); };
  const QImage a = grab();
  Clock.Advance(16);
  Settle();
  const QImage b = grab();
  EXPECT_NE(a, b);  // a frame later the picture has moved

  // The part shown is the one the video shows at that time into the slide: the slide
  // stands for the show's step (3200 ms) and its transition (1500 ms).
  const TPictureDocument& doc = *w.Shown();
  const QSize screen = w.ImageView2->size();
  const TSlideMotion move =
      SlideMotionOf(doc.Stored.Motion, doc.Facts.Width, doc.Facts.Height, screen, 4700, doc.Record);
  const std::optional<TMotionRect> part = w.ImageView2->Canvas().Motion();
  ASSERT_TRUE(part);
  // (drawn at the last tick of the window's 16 ms frame timer)
  double nearest = 1;
  for (int64_t ms = Clock.NowMs() - appeared - 16; ms <= Clock.NowMs() - appeared; ++ms) {
    const TMotionRect r = MotionAt(move, double(ms), 4700);
    nearest = std::min(nearest,
                       std::abs(r.X - part->X) + std::abs(r.Y - part->Y) + std::abs(r.W - part->W));
  }
  EXPECT_LT(nearest, 1e-9);
  TFrameCompositor frames(Settings, Cat.OSClass(), screen);
  TPictureCanvas slide = frames.Prepare(&doc, true);
  // (The view's own composition: painted on the screen, Qt's filtering of the same
  // drawing may differ by a level or two with the screen's pixel format.)
  EXPECT_EQ(Rgb(TFrameCompositor::Draw(slide, part)), Rgb(w.ImageView2->Composition()));

  // Paused, the move stands; resumed, it goes on from where it stood.
  QTest::keyClick(w.ImageView2, Qt::Key_Space);
  Clock.Advance(500);
  Settle();
  EXPECT_EQ(w.ImageView2->Canvas().Motion(), part);
  QTest::keyClick(w.ImageView2, Qt::Key_Space);
  Clock.Advance(16);
  Settle();
  EXPECT_NE(w.ImageView2->Canvas().Motion(), part);
  w.done(0);
}

}  // namespace
}  // namespace qv::test
