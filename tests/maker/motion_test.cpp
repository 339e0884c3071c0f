// Pan and zoom in the maker: the arithmetic of dragging a rectangle, the motion dialog
// driven by the mouse, and the "Playing" tab's choice with its moving preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "app/settings_json.h"
#include "maker/motion_dialog.h"
#include "maker/motion_edit.h"
#include "maker/motion_preview.h"
#include "maker/settings_panel.h"
#include "show/motion_curve.h"

namespace qv::maker {
namespace {

constexpr double kMin = 1 / kMaxMotionZoom;

void ExpectRect(const TMotionRect& got, const TMotionRect& want, double tolerance,
                const std::string& what) {
  EXPECT_NEAR(got.X, want.X, tolerance) << what;
  EXPECT_NEAR(got.Y, want.Y, tolerance) << what;
  EXPECT_NEAR(got.W, want.W, tolerance) << what;
  EXPECT_NEAR(got.H, want.H, tolerance) << what;
}

// A picture with detail everywhere, so any move of it changes the pixels shown.
QImage Checkers(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  for (int y = 0; y < h; y += 10)
    for (int x = 0; x < w; x += 10)
      p.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? QColor(230, 60, 40) : QColor(20, 40, 200));
  return img;
}

// ---- the arithmetic ----

TEST(MotionEdit, DraggingKeepsProportionsStaysInsideAndNeverGoesBelowTheDeepestZoom) {
  using H = TMotionHandle;
  struct Case {
    const char* What;
    TMotionRect From;
    H Handle;
    double Dx, Dy;
    TMotionRect Want;
  } cases[] = {
      {"move", {0.1, 0.1, 0.8, 0.8}, H::Move, -0.05, 0.02, {0.05, 0.12, 0.8, 0.8}},
      {"move stops at the edges", {0.05, 0.05, 0.9, 0.9}, H::Move, 0.5, -0.5, {0.1, 0, 0.9, 0.9}},
      {"corner grows along the diagonal",
       {0, 0, 0.8, 0.8},
       H::BottomRight,
       0.1,
       0.1,
       {0, 0, 0.9, 0.9}},
      {"one-sided pull grows by the mean",
       {0, 0, 0.8, 0.8},
       H::BottomRight,
       0.2,
       0,
       {0, 0, 0.9, 0.9}},
      {"grows no further than the picture",
       {0, 0, 0.8, 0.8},
       H::BottomRight,
       0.5,
       0.5,
       {0, 0, 1, 1}},
      {"grows only as far as the nearer edge",
       {0.2, 0, 0.8, 0.8},
       H::TopRight,
       0.3,
       -0.3,
       {0.2, 0, 0.8, 0.8}},
      {"shrinks no further than the deepest zoom",
       {0.1, 0.1, 0.9, 0.9},
       H::TopLeft,
       0.5,
       0.5,
       {0.2, 0.2, kMin, kMin}},
      {"dragged past the fixed corner",
       {0, 0, 1, 1},
       H::BottomLeft,
       2,
       -2,
       {1 - kMin, 0, kMin, kMin}},
      {"bottom left to the whole picture",
       {0.1, 0, 0.9, 0.9},
       H::BottomLeft,
       -0.1,
       0.1,
       {0, 0, 1, 1}},
      {"top left keeps the bottom right",
       {0.15, 0.15, 0.85, 0.85},
       H::TopLeft,
       -0.05,
       -0.05,
       {0.1, 0.1, 0.9, 0.9}},
      {"nothing grabbed", {0.1, 0.1, 0.8, 0.8}, H::None, 0.3, 0.3, {0.1, 0.1, 0.8, 0.8}},
      {"not a number", {0.1, 0.1, 0.8, 0.8}, H::Move, std::nan(""), 0.1, {0.1, 0.1, 0.8, 0.8}},
  };
  for (const Case& c : cases)
    ExpectRect(DragMotionRect(c.From, c.Handle, c.Dx, c.Dy), c.Want, 1e-9, c.What);

  // Whatever the drag, the result is a square of fractions inside the picture, between
  // the deepest zoom and the whole picture.
  for (H h : {H::Move, H::TopLeft, H::TopRight, H::BottomLeft, H::BottomRight})
    for (double dx = -1.2; dx <= 1.2; dx += 0.15)
      for (double dy = -1.2; dy <= 1.2; dy += 0.15) {
        const TMotionRect r = DragMotionRect({0.07, 0.11, 0.85, 0.85}, h, dx, dy);
        const std::string at =
            std::to_string(int(h)) + " " + std::to_string(dx) + "," + std::to_string(dy);
        EXPECT_NEAR(r.W, r.H, 1e-12) << at;
        EXPECT_GE(r.W, kMin - 1e-12) << at;
        EXPECT_GE(r.X, -1e-12) << at;
        EXPECT_GE(r.Y, -1e-12) << at;
        EXPECT_LE(r.X + r.W, 1 + 1e-12) << at;
        EXPECT_LE(r.Y + r.H, 1 + 1e-12) << at;
      }
}

TEST(MotionEdit, APointGrabsTheNearestCornerThenTheInside) {
  using H = TMotionHandle;
  const TMotionRect r{0.1, 0.1, 0.8, 0.8};
  struct Case {
    double X, Y;
    H Want;
  } cases[] = {{0.1, 0.1, H::TopLeft},       {0.91, 0.09, H::TopRight}, {0.1, 0.9, H::BottomLeft},
               {0.88, 0.92, H::BottomRight}, {0.5, 0.5, H::Move},       {0.5, 0.1, H::Move},
               {0.05, 0.5, H::None},         {0.95, 0.95, H::None}};
  for (const Case& c : cases)
    EXPECT_EQ(MotionHandleAt(r, c.X, c.Y, 0.03, 0.03), c.Want) << c.X << "," << c.Y;
}

TEST(MotionEdit, ASlideStaysForTheDelayAndItsTransition) {
  TSSExeSettings s = DefaultShowSettings();
  s.SS_DelayTime = 4;
  s.SS_UseEffects = false;
  EXPECT_EQ(SlideOnScreenMs(s), 4200);  // the player's step: 200 ms more from 2 s on
  s.SS_DelayTime = 1;
  EXPECT_EQ(SlideOnScreenMs(s), 1000);
  s.SS_DelayTime = 4;
  s.SS_UseEffects = true;
  s.SS_TransitionalTime = 5;
  EXPECT_EQ(SlideOnScreenMs(s), 4200 + 5 * 380 + 1500);
  s.SS_DelayTime = 0;  // by hand
  EXPECT_EQ(SlideOnScreenMs(s), kByHandSlideMs + 5 * 380 + 1500);
}

// ---- the dialog ----

// Drags with the left button from one point of the canvas to another.
void Drag(QWidget* w, QPointF from, QPointF to) {
  const QPoint a = from.toPoint(), b = to.toPoint();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(w, (a + b) / 2);
  QTest::mouseMove(w, b);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, b);
}

TEST(MotionDialog, DraggingTheEndsCornerSetsItsFractionsAndAutomaticGoesBack) {
  const TSlideMotion automatic{{0, 0, 1, 1}, {0.1, 0.1, 0.8, 0.8}};
  TMotionDialog dialog(Checkers(400, 300), std::nullopt, automatic, 300);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  TMotionCanvas* canvas = dialog.Canvas();
  EXPECT_EQ(dialog.Motion(), std::nullopt);  // untouched: still the default move
  const QRectF pic = canvas->PictureRect();
  ASSERT_GT(pic.width(), 200);

  // The end's bottom right corner pulled a tenth of the picture out and down.
  const QPointF corner = canvas->RectOnWidget(TMotionCanvas::End).bottomRight();
  Drag(canvas, corner, corner + QPointF(0.1 * pic.width(), 0.1 * pic.height()));
  std::optional<TSlideMotion> m = dialog.Motion();
  ASSERT_TRUE(m.has_value());
  ExpectRect(m->Start, automatic.Start, 1e-9, "start untouched");
  const double px = 1.5 / pic.width();  // the mouse moves by whole pixels
  ExpectRect(m->End, {0.1, 0.1, 0.9, 0.9}, px, "end grown");

  // Its inside dragged left: it moves, as far as the picture's edge.
  const QPointF inside = canvas->RectOnWidget(TMotionCanvas::End).center();
  Drag(canvas, inside, inside - QPointF(0.5 * pic.width(), 0));
  ExpectRect(dialog.Motion()->End, {0, 0.1, 0.9, 0.9}, px, "end moved");

  // Play runs the move over the slide's time and gives the rectangles back.
  dialog.PlayButton()->click();
  EXPECT_TRUE(canvas->Playing());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas->Playing(); }, 3000));

  dialog.AutomaticButton()->click();
  EXPECT_EQ(dialog.Motion(), std::nullopt);
  EXPECT_EQ(canvas->Motion(), automatic);
}

TEST(MotionDialog, OpensOnThePicturesOwnMove) {
  const TSlideMotion own{{0.2, 0.2, 0.8, 0.8}, {0, 0, 0.9, 0.9}};
  TMotionDialog dialog(Checkers(300, 400), own, TSlideMotion(), 5000);
  EXPECT_EQ(dialog.Motion(), own);
  EXPECT_EQ(dialog.Canvas()->Motion(), own);
}

// ---- the Playing tab ----

TEST(MotionInPanel, TheChoiceSetsThePackagesMotionAndThePreviewMovesWhileOn) {
  TSettingsPanel panel;
  TSSExeSettings s = DefaultShowSettings();
  s.SS_DelayTime = 1;  // a quick move: clearly different 200 ms apart
  s.SS_UseEffects = false;
  project::TPackageOptions package;
  panel.SetProject(s, package);
  auto* choice = panel.findChild<QComboBox*>("Motion");
  auto* preview = panel.findChild<TMotionPreview*>("MotionPreview");
  ASSERT_TRUE(choice && preview);
  EXPECT_EQ(panel.Package().Motion, TMotionMode::Off);
  panel.SetMotionPicture(Checkers(640, 480), std::nullopt, 0);
  preview->SetScreenSize(QSize(640, 480));
  panel.findChild<QTabWidget*>("SettingsTabs")->setCurrentIndex(1);
  panel.resize(500, 700);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ASSERT_TRUE(preview->isVisible());

  auto twoGrabs = [&] {
    const QImage a = preview->grab().toImage();
    QTest::qWait(200);
    return std::make_pair(a, preview->grab().toImage());
  };
  auto [stillA, stillB] = twoGrabs();
  EXPECT_EQ(stillA, stillB) << "off: the picture stands still";

  QSignalSpy changed(&panel, &TSettingsPanel::Changed);
  choice->setCurrentIndex(choice->findData(int(TMotionMode::Gentle)));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(panel.Package().Motion, TMotionMode::Gentle);
  auto [movingA, movingB] = twoGrabs();
  EXPECT_NE(movingA, movingB) << "on: the picture moves";

  // A project with motion shows it, and the other package options stay as they were.
  package.Motion = TMotionMode::Gentle;
  package.Thin = true;
  panel.SetProject(s, package);
  EXPECT_EQ(choice->currentData().toInt(), int(TMotionMode::Gentle));
  EXPECT_EQ(panel.Package(), package);
}

}  // namespace
}  // namespace qv::maker
