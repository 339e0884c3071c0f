// The image view as a user sees it: pixels are read back from the widget's own
// rendering (grab), geometry through the view's coordinate services.
#include "ui/image_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "support/fake_timer.h"
#include "support/qt/test_pictures.h"

namespace qv {
namespace {

// A picture whose pixels are all different enough to tell them apart after a copy.
QImage Checker(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, (x + y) % 2 ? qRgb(250, 250, 250) : qRgb(5, 5, 5));
  return img;
}

class ImageViewTest : public ::testing::Test {
 protected:
  void Show(int w, int h) {
    View.resize(w, h);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    ASSERT_EQ(View.size(), QSize(w, h));
  }
  void Put(const QImage& img) { View.SetPicture(img, test::FactsOf(img)); }
  QImage Grab() { return View.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  TImageView View;
};

TEST_F(ImageViewTest, FitsReducingAlwaysAndEnlargingOnlyWhenAsked) {
  struct TCase {
    QSize Picture;
    bool Enlarge;
    double Zoom;
    QRect Rect;
  };
  const TCase cases[] = {
      {{400, 100}, false, 50, {0, 25, 200, 50}},   // too wide: reduced to the width
      {{100, 400}, false, 25, {87, 0, 25, 100}},   // too tall: reduced to the height
      {{100, 50}, false, 100, {50, 25, 100, 50}},  // small: shown as it is, centred
      {{100, 50}, true, 200, {0, 0, 200, 100}},    // small, enlarged
      {{200, 100}, false, 100, {0, 0, 200, 100}},  // exactly the view
  };
  Show(200, 100);
  for (const auto& c : cases) {
    View.SetFitting(c.Enlarge);
    Put(test::SolidImage(c.Picture.width(), c.Picture.height(), Qt::red));
    SCOPED_TRACE(testing::Message()
                 << c.Picture.width() << "x" << c.Picture.height() << " enlarge " << c.Enlarge);
    EXPECT_TRUE(View.FitMode());
    EXPECT_NEAR(View.Zoom(), c.Zoom, 1e-9);
    EXPECT_EQ(View.PictureRect(), c.Rect);
  }
}

TEST_F(ImageViewTest, CentresOnTheBackgroundColourAndRefitsOnResize) {
  View.SetBackgroundColor(QColor(0, 128, 0));
  Show(200, 100);
  Put(test::SolidImage(100, 50, QColor(200, 10, 10)));
  QImage shot = Grab();
  EXPECT_EQ(shot.pixel(10, 10), qRgb(0, 128, 0));
  EXPECT_EQ(shot.pixel(199, 99), qRgb(0, 128, 0));
  EXPECT_EQ(shot.pixel(100, 50), qRgb(200, 10, 10));
  EXPECT_EQ(shot.pixel(50, 25), qRgb(200, 10, 10));
  EXPECT_EQ(shot.pixel(49, 25), qRgb(0, 128, 0));

  int changes = 0;
  View.OnViewChange = [&] { ++changes; };
  View.resize(50, 100);  // now the picture is too wide: refitted to 50 %
  QApplication::processEvents();
  EXPECT_NEAR(View.Zoom(), 50, 1e-9);
  EXPECT_EQ(View.PictureRect(), QRect(0, 37, 50, 25));
  EXPECT_GE(changes, 1);
}

TEST_F(ImageViewTest, ZoomAboutAPointKeepsThatPointUnderIt) {
  Show(200, 200);
  Put(Checker(400, 300));
  const QPoint at(50, 70);
  for (double zoom : {100.0, 300.0, 37.0, 2000.0}) {
    QPointF before = View.ScreenToPicture(QPointF(at));
    View.ZoomAt(zoom, at);
    EXPECT_FALSE(View.FitMode());
    EXPECT_EQ(View.Zoom(), zoom);
    if (View.PictureRect().width() > 200 && View.PictureRect().height() > 200) {
      QPointF after = View.ScreenToPicture(QPointF(at));
      EXPECT_NEAR(after.x(), before.x(), 100.0 / zoom) << zoom;
      EXPECT_NEAR(after.y(), before.y(), 100.0 / zoom) << zoom;
    }
    QPointF back = View.PictureToScreen(View.ScreenToPicture(QPointF(at)));
    EXPECT_NEAR(back.x(), at.x(), 1e-6);
    EXPECT_NEAR(back.y(), at.y(), 1e-6);
  }
}

TEST_F(ImageViewTest, ScrollIsClampedToThePicture) {
  Show(200, 100);
  Put(Checker(400, 300));
  View.SetZoom(100);  // 400 x 300 in a 200 x 100 view
  int changes = 0;
  View.OnViewChange = [&] { ++changes; };
  View.SetScroll({1000000, 1000000});
  EXPECT_EQ(View.Scroll(), QPoint(200, 200));
  EXPECT_EQ(View.PictureRect().topLeft(), QPoint(-200, -200));
  EXPECT_EQ(changes, 1);
  View.SetScroll({1000000, 1000000});  // no change, no notice
  EXPECT_EQ(changes, 1);
  View.SetScroll({-40, 30});
  EXPECT_EQ(View.Scroll(), QPoint(0, 30));
  // The picture pixel at the view's top left is the scroll position at 100 %.
  QPointF p = View.ScreenToPicture(QPointF(0, 0));
  EXPECT_EQ(p, QPointF(0, 30));
  EXPECT_EQ(Grab().pixel(0, 0), Checker(400, 300).pixel(0, 30));

  // A side that fits the view is centred and cannot scroll.
  View.SetZoom(50);  // 200 x 150
  View.SetScroll({500, 500});
  EXPECT_EQ(View.Scroll(), QPoint(0, 50));
}

TEST_F(ImageViewTest, LayerOneBlendsByItsAlphaTimesItsOpacity) {
  Show(100, 100);
  Put(test::SolidImage(100, 100, QColor(200, 0, 0)));
  QImage caption(20, 10, QImage::Format_ARGB32);
  caption.fill(QColor(0, 0, 255, 128));
  caption.setPixel(0, 0, qRgba(0, 0, 255, 255));
  View.AddLayer(caption, {30, 40}, 0.5);
  EXPECT_EQ(View.LayerCount(), 2);
  EXPECT_EQ(View.CurrentLayer(), 1);

  QImage shot = Grab();
  // alpha 128/255 x opacity 0.5 = 0.251: blue 64, red 200 x 0.749 = 150.
  QRgb mid = shot.pixel(35, 45);
  EXPECT_NEAR(qRed(mid), 150, 2);
  EXPECT_NEAR(qBlue(mid), 64, 2);
  // The opaque pixel at the layer's corner: only the opacity counts.
  QRgb corner = shot.pixel(30, 40);
  EXPECT_NEAR(qRed(corner), 100, 2);
  EXPECT_NEAR(qBlue(corner), 128, 2);
  EXPECT_EQ(shot.pixel(29, 40), qRgb(200, 0, 0));  // outside the layer
  EXPECT_EQ(shot.pixel(50, 50), qRgb(200, 0, 0));

  // The composition is the same picture, at the view's size.
  QImage comp = View.Composition().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(comp.size(), QSize(100, 100));
  EXPECT_EQ(comp.pixel(35, 45), mid);

  View.SetLayerOpacity(0);
  EXPECT_EQ(Grab().pixel(35, 45), qRgb(200, 0, 0));
  View.RemoveLayer();
  EXPECT_EQ(View.LayerCount(), 1);
  EXPECT_EQ(View.CurrentLayer(), 0);
}

TEST_F(ImageViewTest, LayerFollowsThePictureWhenItIsScaled) {
  Show(100, 100);
  Put(test::SolidImage(200, 200, Qt::white));  // shown at 50 %
  QImage dot(10, 10, QImage::Format_ARGB32);
  dot.fill(Qt::black);
  View.AddLayer(dot, {100, 100}, 1.0);
  QImage shot = Grab();
  EXPECT_EQ(shot.pixel(52, 52), qRgb(0, 0, 0));  // picture (100..110) -> view (50..55)
  EXPECT_EQ(shot.pixel(56, 56), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(48, 48), qRgb(255, 255, 255));
}

TEST_F(ImageViewTest, ALayerAtAHighZoomIsDrawnWithoutAHugeCopy) {
  Show(100, 100);
  Put(test::SolidImage(1000, 1000, Qt::white));
  QImage block(1000, 1000, QImage::Format_ARGB32);
  block.fill(Qt::black);
  View.AddLayer(block, {500, 0}, 1.0);
  View.SetZoom(5000);                  // the layer would be 50000 x 50000 scaled
  View.SetScroll({500 * 50 - 50, 0});  // picture column 500, the layer's edge, at x 50
  QImage shot = Grab();
  EXPECT_EQ(shot.pixel(10, 50), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(49, 50), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(50, 50), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(95, 50), qRgb(0, 0, 0));
}

TEST_F(ImageViewTest, ResampleActsOnTheCurrentLayer) {
  Show(100, 100);
  Put(test::SolidImage(300, 200, Qt::white));
  View.ResampleToWidth(150, TZoomFilter::Smooth);
  EXPECT_EQ(View.Picture().size(), QSize(150, 100));
  View.ResampleToHeight(7, TZoomFilter::None);
  EXPECT_EQ(View.Picture().size(), QSize(10, 7));  // 150 x 7 div 100

  QImage wide(1000, 2, QImage::Format_ARGB32);
  wide.fill(QColor(48, 50, 52));
  View.AddLayer(wide, {0, 0}, 1.0);
  View.ResampleToWidth(10, TZoomFilter::None);
  EXPECT_EQ(View.LayerBitmap().size(), QSize(10, 1));  // 2 x 10 div 1000 = 0: at least 1
  EXPECT_EQ(View.Picture().size(), QSize(10, 7));      // layer 0 untouched
}

TEST_F(ImageViewTest, PaintingLocksNestAndUnlockingToZeroRepaints) {
  Show(100, 100);
  Put(test::SolidImage(50, 50, Qt::red));
  int paints = 0;
  View.OnAfterPaint = [&](QPainter&) { ++paints; };
  QApplication::processEvents();
  paints = 0;

  View.LockPainting();
  View.LockPainting();
  EXPECT_TRUE(View.PaintingLocked());
  View.SetZoom(150);
  View.RepaintNow();
  QApplication::processEvents();
  EXPECT_EQ(paints, 0);
  View.UnlockPainting();
  QApplication::processEvents();
  EXPECT_EQ(paints, 0);
  View.UnlockPainting();
  EXPECT_FALSE(View.PaintingLocked());
  QApplication::processEvents();
  EXPECT_EQ(paints, 1);
  View.UnlockPainting();  // an extra unlock changes nothing
  EXPECT_FALSE(View.PaintingLocked());

  View.RepaintNow();  // at once, without the event loop
  EXPECT_EQ(paints, 2);
}

TEST_F(ImageViewTest, BlankGivesTheOnePixelPicture) {
  Show(100, 100);
  View.SetBackgroundColor(Qt::blue);
  Put(test::SolidImage(50, 50, Qt::red));
  View.Blank();
  EXPECT_EQ(View.PictureWidth(), 1);
  EXPECT_EQ(View.PictureHeight(), 1);
  EXPECT_EQ(Grab().pixel(50, 50), qRgb(0, 0, 255));
}

TEST_F(ImageViewTest, PictureAtOneHundredPercentIsSharpOnAHighDensityScreen) {
  Show(40, 40);
  const QImage pic = Checker(40, 40);
  Put(pic);
  View.SetZoom(100);
  // Rendered into a device of pixel ratio 2: 40 x 40 view points are 80 x 80 pixels,
  // and the picture at 100 % takes 40 x 40 of them, one picture pixel each.
  QImage target(80, 80, QImage::Format_RGB32);
  target.setDevicePixelRatio(2);
  target.fill(Qt::black);
  View.render(&target);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(target.pixel(20 + x, 20 + y), pic.pixel(x, y)) << x << "," << y;
}

TEST_F(ImageViewTest, GeometryFollowsTheSizeBeforeTheViewIsShown) {
  TImageView hidden;
  QImage pic = test::SolidImage(400, 100, Qt::red);
  hidden.SetPicture(pic, test::FactsOf(pic));
  hidden.resize(200, 100);  // no resize event until shown
  EXPECT_NEAR(hidden.Zoom(), 50, 1e-9);
  EXPECT_EQ(hidden.PictureRect(), QRect(0, 25, 200, 50));
  hidden.SetFitMode(false);
  hidden.SetZoom(100);
  hidden.SetScroll({150, 0});
  hidden.resize(300, 100);
  EXPECT_EQ(hidden.Scroll(), QPoint(100, 0));  // clamped to the wider view
}

TEST_F(ImageViewTest, HighZoomsScaleOnlyThePartInView) {
  Show(200, 100);
  const QImage pic = Checker(400, 300);
  Put(pic);
  View.SetZoomFilter(TZoomFilter::None);  // every screen pixel is one picture pixel's
  View.SetZoom(5000);                     // 20000 x 15000: far too large to scale whole
  View.SetScroll({12345, 6789});
  QImage shot = Grab();
  for (QPoint at : {QPoint(0, 0), QPoint(199, 99), QPoint(120, 30)}) {
    QPointF src = View.ScreenToPicture(QPointF(at) + QPointF(0.5, 0.5));
    EXPECT_EQ(shot.pixel(at), pic.pixel(int(src.x()), int(src.y()))) << at.x() << "," << at.y();
  }
}

TEST_F(ImageViewTest, KeepsZoomAndScrollForTheNextPictureOutsideFitMode) {
  Show(200, 100);
  Put(Checker(400, 300));
  View.SetZoom(100);
  View.SetScroll({50, 60});
  Put(Checker(300, 200));
  EXPECT_FALSE(View.FitMode());
  EXPECT_EQ(View.Zoom(), 100);
  EXPECT_EQ(View.Scroll(), QPoint(50, 60));
  Put(Checker(220, 120));  // the scroll is clamped to the smaller picture
  EXPECT_EQ(View.Scroll(), QPoint(20, 20));
  View.SetFitMode(true);
  EXPECT_NEAR(View.Zoom(), 100.0 / 120 * 100, 1e-9);
}

// A reduced copy stands for the whole picture: zoom and coordinates measure the whole,
// and the whole picture swapped in later changes nothing but the sharpness.
TEST_F(ImageViewTest, AReducedCopyIsMeasuredAsTheWholePictureUntilItArrives) {
  Show(200, 100);
  const QImage whole = Checker(800, 400);
  const QImage reduced = whole.scaled(200, 100);
  View.SetPicture(reduced, test::FactsOf(whole), whole.size());
  EXPECT_EQ(View.PictureWidth(), 800);
  EXPECT_EQ(View.PictureHeight(), 400);
  EXPECT_NEAR(View.Zoom(), 25, 1e-9);  // fitted as the whole picture would be
  EXPECT_FALSE(View.WantsWholePicture());  // at 25 % the copy has every pixel shown
  View.SetZoom(100);
  View.SetScroll({300, 100});
  EXPECT_TRUE(View.WantsWholePicture());
  const QPointF p = View.ScreenToPicture(QPointF(0, 0));
  EXPECT_EQ(p, QPointF(300, 100));
  View.SetRaster(whole);
  EXPECT_FALSE(View.WantsWholePicture());
  EXPECT_EQ(View.Zoom(), 100);
  EXPECT_EQ(View.Scroll(), QPoint(300, 100));
  // At 100 % the checker's pixels show one for one again.
  const QImage shot = Grab();
  EXPECT_EQ(shot.pixel(0, 0), whole.pixel(300, 100));
  EXPECT_EQ(shot.pixel(1, 0), whole.pixel(301, 100));
}

TEST_F(ImageViewTest, PanDragsThePictureWithTheClosedHand) {
  Show(200, 100);
  Put(Checker(400, 300));
  View.SetZoom(100);
  View.SetScroll({100, 100});
  View.SetMouseMode(TMouseMode::Pan);
  View.SetCursorNumber(1225);
  QTest::mousePress(&View, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  EXPECT_TRUE(View.Dragging());
  EXPECT_EQ(View.CursorNumber(), 1782);
  QMouseEvent move(QEvent::MouseMove, QPointF(70, 30), View.mapToGlobal(QPointF(70, 30)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&View, &move);
  EXPECT_EQ(View.Scroll(), QPoint(130, 120));  // the picture follows the pointer
  QTest::mouseRelease(&View, Qt::LeftButton, Qt::NoModifier, QPoint(70, 30));
  EXPECT_FALSE(View.Dragging());
  EXPECT_EQ(View.CursorNumber(), 1225);
  EXPECT_EQ(View.cursor().shape(), Qt::BitmapCursor);

  View.SetMouseMode(TMouseMode::None);  // the view ignores the mouse
  QTest::mousePress(&View, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  EXPECT_FALSE(View.Dragging());
  QTest::mouseRelease(&View, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
}

TEST_F(ImageViewTest, SelectZoomZoomsOntoTheDraggedRectangle) {
  Show(200, 100);
  Put(Checker(400, 200));  // fitted at 50 %
  View.SetMouseMode(TMouseMode::SelectZoom);
  QTest::mousePress(&View, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(70, 35), View.mapToGlobal(QPointF(70, 35)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&View, &move);
  EXPECT_EQ(View.Selection(), QRect(QPoint(20, 10), QPoint(70, 35)));
  const QPointF centre = View.ScreenToPicture(QRectF(View.Selection()).center());
  QTest::mouseRelease(&View, Qt::LeftButton, Qt::NoModifier, QPoint(70, 35));
  EXPECT_TRUE(View.Selection().isEmpty());
  EXPECT_FALSE(View.FitMode());
  EXPECT_NEAR(View.Zoom(), 50 * 100.0 / 26, 1e-6);  // 51 x 26 fill the 200 x 100 view
  const QPointF now = View.ScreenToPicture(QPointF(100, 50));
  EXPECT_NEAR(now.x(), centre.x(), 1);
  EXPECT_NEAR(now.y(), centre.y(), 1);
}

TEST_F(ImageViewTest, TheOwnWheelZoomCanBeSwitchedOff) {
  Show(200, 100);
  Put(Checker(400, 200));
  const double fitted = View.Zoom();
  View.SetWheelEnabled(false);
  QWheelEvent off(QPointF(100, 50), View.mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &off);
  EXPECT_EQ(View.Zoom(), fitted);
  EXPECT_FALSE(off.isAccepted());  // left to the window
  View.SetWheelEnabled(true);
  QWheelEvent on(QPointF(100, 50), View.mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &on);
  EXPECT_GT(View.Zoom(), fitted);
}

// ---- transitions ----

class TransitionTest : public ImageViewTest {
 protected:
  void SetUp() override {
    View.SetClock(&Clock);
    Show(100, 80);
    Put(test::SolidImage(100, 80, Old));
    View.PrepareTransition();
    Put(test::SolidImage(100, 80, New));
  }
  void Run(int code, int ms) { View.RunTransition(code, ms); }
  void At(int ms) {
    Clock.AdvanceTo(ms);
    View.TransitionTick();
  }
  static constexpr QRgb Old = qRgb(0, 0, 0);
  static constexpr QRgb New = qRgb(250, 200, 100);
  test::TFakeClock Clock;
};

TEST_F(TransitionTest, StartsAtTheCapturedPictureAndEndsExactlyAtTheNewOne) {
  for (int code : {1, 5, 7, 9, 11}) {
    SCOPED_TRACE(code);
    View.Blank();
    Put(test::SolidImage(100, 80, Old));
    View.PrepareTransition();
    Put(test::SolidImage(100, 80, New));
    const int64_t t0 = Clock.NowMs();
    Run(code, 1000);
    EXPECT_TRUE(View.TransitionRunning());
    QImage first = Grab();
    EXPECT_EQ(first.pixel(0, 0), Old);
    EXPECT_EQ(first.pixel(99, 79), Old);
    At(t0 + 999);
    EXPECT_TRUE(View.TransitionRunning());
    At(t0 + 1000);
    EXPECT_FALSE(View.TransitionRunning());
    QImage last = Grab();
    EXPECT_EQ(last.pixel(0, 0), New);
    EXPECT_EQ(last.pixel(99, 79), New);
  }
}

TEST_F(TransitionTest, CrossFadeAtHalfTimeIsTheMean) {
  Run(1, 2000);
  At(1000);
  QRgb mid = Grab().pixel(50, 40);
  EXPECT_NEAR(qRed(mid), 125, 1);
  EXPECT_NEAR(qGreen(mid), 100, 1);
  EXPECT_NEAR(qBlue(mid), 50, 1);
}

TEST_F(TransitionTest, WipesUncoverTheNewPictureFromTheirEdge) {
  struct TCase {
    int Code;
    QPoint NewSide, OldSide;
  };
  const TCase cases[] = {
      {5, {10, 40}, {90, 40}},   // from the left
      {7, {90, 40}, {10, 40}},   // from the right
      {9, {50, 10}, {50, 70}},   // from the top
      {11, {50, 70}, {50, 10}},  // from the bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    View.AbortTransition();
    Put(test::SolidImage(100, 80, Old));
    View.PrepareTransition();
    Put(test::SolidImage(100, 80, New));
    const int64_t t0 = Clock.NowMs();
    Run(c.Code, 1000);
    At(t0 + 500);
    QImage shot = Grab();
    EXPECT_EQ(shot.pixel(c.NewSide), New);
    EXPECT_EQ(shot.pixel(c.OldSide), Old);
  }
}

TEST_F(TransitionTest, IncludesTheLayersOnBothSides) {
  // The capture of SetUp had no layer; the new composition has one.
  QImage caption(10, 10, QImage::Format_ARGB32);
  caption.fill(qRgba(0, 255, 0, 255));
  View.AddLayer(caption, {0, 0}, 1.0);
  Run(5, 100);
  At(100);
  EXPECT_EQ(Grab().pixel(5, 5), qRgb(0, 255, 0));
}

TEST_F(TransitionTest, ASizeChangeSinceTheCaptureShowsTheNewPictureAtOnce) {
  View.resize(120, 80);
  QApplication::processEvents();
  Run(1, 1000);
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(Grab().pixel(60, 40), New);
}

TEST_F(TransitionTest, ZeroDurationCountsAsOneMillisecond) {
  Run(1, 0);
  EXPECT_TRUE(View.TransitionRunning());
  At(1);
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(Grab().pixel(50, 40), New);
}

TEST_F(TransitionTest, BlankAndAbortStopARunningTransition) {
  Run(1, 1000);
  View.AbortTransition();
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(Grab().pixel(50, 40), New);

  View.PrepareTransition();
  Put(test::SolidImage(100, 80, Old));
  Run(1, 1000);
  EXPECT_TRUE(View.TransitionRunning());
  View.Blank();
  EXPECT_FALSE(View.TransitionRunning());
}

TEST_F(TransitionTest, TheFrameTimerAnimatesOnItsOwn) {
  View.SetClock(nullptr);  // the real clock and the view's own frame timer
  Run(1, 60);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !View.TransitionRunning(); }, 2000));
  EXPECT_EQ(Grab().pixel(50, 40), New);
}

}  // namespace
}  // namespace qv
