// A moving slide on the picture canvas: two frames 1/60 s apart in a slow pan differ,
// and the picture moved between them by less than a pixel (drawn with sub-pixel
// precision, never in whole-pixel steps); the caption stays where it is.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "compose/picture_canvas.h"
#include "show/motion_curve.h"

namespace qv {
namespace {

// A picture whose rows vary smoothly, so that a shift by a fraction of a pixel shows.
QImage Smooth(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = int(127.5 + 127.5 * std::sin(x / 23.0) * std::cos(y / 31.0));
      img.setPixel(x, y, qRgb(v, 255 - v, (x * 255) / w));
    }
  return img;
}

// The shift (in pixels, to a hundredth) that best lays row y of b over row y of a.
double RowShift(const QImage& a, const QImage& b, int y) {
  auto value = [](const QImage& img, double x, int y) {
    const int x0 = std::clamp(int(std::floor(x)), 0, img.width() - 2);
    const double f = x - x0;
    return (1 - f) * qRed(img.pixel(x0, y)) + f * qRed(img.pixel(x0 + 1, y));
  };
  double best = 0, bestError = 1e300;
  for (int i = -300; i <= 300; ++i) {
    const double s = i / 100.0;
    double error = 0;
    for (int x = 40; x < a.width() - 40; ++x) {
      const double d = value(a, x + s, y) - qRed(b.pixel(x, y));
      error += d * d;
    }
    if (error < bestError) {
      bestError = error;
      best = s;
    }
  }
  return best;
}

TEST(PictureCanvasMotion, ASlowPanMovesByLessThanAPixelPerFrame) {
  TPictureCanvas canvas;
  canvas.SetView(QSize(640, 360));
  canvas.SetBackgroundColor(Qt::black);
  canvas.SetFitMode(true);
  const QImage picture = Smooth(800, 450);  // decoded for the deepest zoom of 640 x 360
  canvas.SetPicture(picture, TPictureFacts());
  // A pan from the left towards the right over six seconds, at the speed limit.
  const TSlideMotion pan{{0, 0.1, 0.8, 0.8}, {0.1, 0.1, 0.8, 0.8}};
  ASSERT_LE(MotionSpeed(pan, 800, 450, 640, 360, 6000), kMaxMotionSpeed * 1.1);
  canvas.SetMotion(MotionAt(pan, 2900, 6000));
  const QImage a = canvas.Composition();
  canvas.SetMotion(MotionAt(pan, 2900 + 1000.0 / 60, 6000));
  const QImage b = canvas.Composition();
  EXPECT_NE(a, b);
  const double shift = RowShift(a, b, 180);

  EXPECT_GT(std::abs(shift), 0.05);
  EXPECT_LT(std::abs(shift), 1.0);
  // About what the rectangles say (the filtering blurs the measure a little).
  const TMotionRect ra = MotionAt(pan, 2900, 6000), rb = MotionAt(pan, 2900 + 1000.0 / 60, 6000);
  const double expected = (rb.X - ra.X) / ra.W * 640;
  EXPECT_NEAR(shift, expected, 0.2);
}

TEST(PictureCanvasMotion, TheCaptionStaysWhileThePictureMoves) {
  TPictureCanvas canvas;
  canvas.SetView(QSize(320, 180));
  canvas.SetFitMode(true);
  canvas.SetPicture(Smooth(320, 180), TPictureFacts());
  QImage caption(60, 20, QImage::Format_ARGB32);
  caption.fill(qRgba(255, 0, 255, 255));
  canvas.AddLayer(caption, QPoint(250, 150), 1.0);
  canvas.SetCurrentLayer(0);
  for (double x : {0.0, 0.1, 0.2}) {
    canvas.SetMotion(TMotionRect{x, 0.1, 0.8, 0.8});
    const QImage frame = canvas.Composition();
    EXPECT_EQ(frame.pixel(260, 160), qRgb(255, 0, 255)) << x;
    EXPECT_NE(frame.pixel(100, 90), qRgb(255, 0, 255)) << x;
  }
  // Without motion the canvas draws as it always did.
  canvas.SetMotion(std::nullopt);
  EXPECT_EQ(canvas.Composition().pixel(260, 160), qRgb(255, 0, 255));
}

TEST(PictureCanvasMotion, FramesDrawnOverOneImageAllocateNothing) {
  // A video draws a moving slide again and again: an image nothing else holds is drawn
  // over in place; one still held elsewhere (a frame waiting for the encoder) is not.
  TPictureCanvas canvas;
  canvas.SetView(QSize(320, 180));
  canvas.SetFitMode(true);
  canvas.SetPicture(Smooth(400, 225), TPictureFacts());
  QImage out;
  canvas.SetMotion(TMotionRect{0, 0, 0.8, 0.8});
  canvas.Compose(out);
  const uchar* first = out.constBits();
  canvas.SetMotion(TMotionRect{0.1, 0.1, 0.8, 0.8});
  canvas.Compose(out);
  EXPECT_EQ(out.constBits(), first);
  EXPECT_EQ(out, canvas.Composition());  // the same pixels as a fresh image
  const QImage held = out;
  canvas.SetMotion(TMotionRect{0.2, 0.2, 0.8, 0.8});
  canvas.Compose(out);
  EXPECT_NE(out.constBits(), held.constBits());
  EXPECT_NE(out, held);
}

}  // namespace
}  // namespace qv
