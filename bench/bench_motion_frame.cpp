// One frame of the slideshow's screen at 1920 x 1080 with pan and zoom, against the same
// picture standing still. The slideshow decodes a moving show's 24-megapixel photo for
// the deepest zoom (fitted into 1920 x 1080 x 1.25 = 2400 x 1350) and, every 16 ms,
// shows another part of it: the picture canvas filters that part into place on each
// frame, where a still slide repaints a scaled copy made once. Target: a moving frame
// costs at most 2 ms more than a still one, so 60 frames a second hold.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compose/picture_canvas.h"
#include "picture/picture_reader.h"
#include "ratio_reporter.h"
#include "show/motion_curve.h"

namespace {

const QSize kScreen(1920, 1080);
const QSize kWhole(6000, 4000);  // the photo as stored
constexpr double kSlideMs = 8000;
constexpr double kFrameMs = 16;
constexpr double kTargetMs = 2;

// The bundled 22 MP photo as the slideshow decodes a 24 MP one of a moving show:
// fitted into the screen at the deepest zoom (2025 x 1350).
const QImage& Decoded() {
  static const QImage pic = [] {
    const std::string path = QV_TEST_DATA "/pictures/canon_eos_5d_mark_iii_22mp.jpg";
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Decoded fitted into the deepest zoom's size, as the slideshow decodes it.
    QImage img = qv::ReadPicture(bytes, kScreen * qv::kMaxMotionZoom).Image;
    if (img.isNull() || img.width() < 100) return QImage();
    return img.convertToFormat(QImage::Format_RGB32);
  }();
  return pic;
}

// A canvas of the screen's size holding the decoded photo, fitted as the slideshow shows it.
qv::TPictureCanvas& Canvas() {
  static qv::TPictureCanvas* canvas = [] {
    auto* c = new qv::TPictureCanvas();
    c->SetView(kScreen);
    c->SetBackgroundColor(Qt::black);
    c->SetZoomFilter(qv::TZoomFilter::Smooth);
    c->SetFitting(true);
    c->SetFitMode(true);
    c->SetPicture(Decoded(), qv::TPictureFacts(), kWhole);
    return c;
  }();
  return *canvas;
}

// The screen's backing store at 24 bits, as the X server's windows have it.
QImage& Screen() {
  static QImage screen(kScreen, QImage::Format_RGB32);
  return screen;
}

void Paint(qv::TPictureCanvas& canvas) {
  QPainter p(&Screen());
  canvas.Draw(p, 1);
  p.end();
  benchmark::DoNotOptimize(Screen().constBits());
}

// A repaint of a still slide: the scaled copy is made at the first paint and reused.
void BM_StillFrame(benchmark::State& state) {
  qv::TPictureCanvas& canvas = Canvas();
  canvas.SetMotion(std::nullopt);
  Paint(canvas);
  for (auto _ : state) Paint(canvas);
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMillisecond);

// The parts the motion timer shows, frame after frame, in the moves of a show's first
// slides (zooming and panning).
const std::vector<qv::TMotionRect>& Parts() {
  static const std::vector<qv::TMotionRect> parts = [] {
    std::vector<qv::TMotionRect> all;
    for (int slide = 0; slide < 4; ++slide) {
      const qv::TSlideMotion move = qv::AutomaticMotion(
          kWhole.width(), kWhole.height(), kScreen.width(), kScreen.height(), kSlideMs, 1, slide);
      for (double t = 0; t < kSlideMs; t += kFrameMs)
        all.push_back(qv::MotionAt(move, t, kSlideMs));
    }
    return all;
  }();
  return parts;
}

// A frame of a moving slide: the next part each time, as the motion timer sets it.
void BM_MovingFrame(benchmark::State& state) {
  qv::TPictureCanvas& canvas = Canvas();
  const std::vector<qv::TMotionRect>& parts = Parts();
  size_t i = 0;
  for (auto _ : state) {
    canvas.SetMotion(parts[i++ % parts.size()]);
    Paint(canvas);
  }
  canvas.SetMotion(std::nullopt);
}
BENCHMARK(BM_MovingFrame)->Unit(benchmark::kMillisecond);

// The least a moving frame must do: one smoothly filtered QPainter::drawImage of the same
// part into the fitted place, without the canvas.
void BM_DrawPart(benchmark::State& state) {
  const QImage& pic = Decoded();
  const QSizeF fitted = QSizeF(pic.size()).scaled(QSizeF(kScreen), Qt::KeepAspectRatio);
  const QRectF place(
      QPointF((kScreen.width() - fitted.width()) / 2, (kScreen.height() - fitted.height()) / 2),
      fitted);
  const std::vector<qv::TMotionRect>& parts = Parts();
  size_t i = 0;
  for (auto _ : state) {
    const qv::TMotionRect& m = parts[i++ % parts.size()];
    QPainter p(&Screen());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(
        place, pic,
        QRectF(m.X * pic.width(), m.Y * pic.height(), m.W * pic.width(), m.H * pic.height()));
    p.end();
    benchmark::DoNotOptimize(Screen().constBits());
  }
}
BENCHMARK(BM_DrawPart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // takes only Qt's own options, the benchmark's stay
  if (Decoded().isNull()) {
    std::fprintf(stderr, "cannot read the test photo\n");
    return 1;
  }
  return qv::bench::TRatioReporter::Main(
      argc, argv, [](const qv::bench::TRatioReporter::TTimes& t) {
        const double still = qv::bench::TRatioReporter::Time(t, "BM_StillFrame");
        const double moving = qv::bench::TRatioReporter::Time(t, "BM_MovingFrame");
        if (still <= 0 || moving <= 0) return;
        std::printf("\nslideshow frame at 1920 x 1080, 24 MP photo decoded at %d x %d:\n",
                    Decoded().width(), Decoded().height());
        std::printf("  still %.2f ms, moving %.2f ms: %+.2f ms per moving frame (target <= %.0f)\n",
                    still, moving, moving - still, kTargetMs);
        std::printf("  moving frame %.2f ms of the %.1f ms a frame has at 60 per second\n", moving,
                    1000.0 / 60);
        if (const double draw = qv::bench::TRatioReporter::Time(t, "BM_DrawPart"); draw > 0)
          std::printf("  moving frame / one smooth drawImage of the part: %.2fx\n", moving / draw);
      });
}
