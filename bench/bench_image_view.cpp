// A repaint of the image view at 1920 x 1080 showing a fitted 24-megapixel photo,
// against the least any widget must do for the same pixels: one QPainter::drawImage
// of an already scaled picture of the same size. The view keeps its scaled copy, so a
// repaint should cost about that one copy (target: at most 1.2x).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/picture_reader.h"
#include "ratio_reporter.h"
#include "ui/image_view.h"

namespace {

const QSize kScreen(1920, 1080);

// The bundled 22 MP photo scaled up to 6000 x 4000.
const QImage& Photo24() {
  static const QImage pic = [] {
    std::string here = __FILE__;
    std::string path =
        here.substr(0, here.rfind('/')) + "/../tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg";
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    QImage img = qv::ReadPicture(bytes).Image;
    if (img.isNull() || img.width() < 100) return QImage();
    return img.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
  }();
  return pic;
}

qv::TImageView& View() {
  static qv::TImageView* view = [] {
    auto* v = new qv::TImageView();
    v->SetBackgroundColor(Qt::black);
    v->SetZoomFilter(qv::TZoomFilter::Smooth);
    v->resize(kScreen);
    v->show();
    QApplication::processEvents();
    v->SetPicture(Photo24(), qv::TPictureFacts());
    v->repaint();  // makes the scaled copy once
    return v;
  }();
  return *view;
}

void BM_ViewRepaint(benchmark::State& state) {
  qv::TImageView& view = View();
  for (auto _ : state) view.repaint();
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

// The same view rendered into an image of the screen's size (no window system).
void BM_ViewRender(benchmark::State& state) {
  qv::TImageView& view = View();
  QImage target(kScreen, QImage::Format_RGB32);
  for (auto _ : state) {
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_ViewRender)->Unit(benchmark::kMillisecond);

void BM_DrawScaledImage(benchmark::State& state) {
  const QRect fitted = View().PictureRect();
  const QImage scaled =
      Photo24().scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage target(kScreen, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&target);
    p.drawImage(fitted.topLeft(), scaled);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_DrawScaledImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "bench_image_view";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  if (Photo24().isNull()) {
    std::fprintf(stderr, "cannot read the test photo\n");
    return 1;
  }
  return qv::bench::TRatioReporter::Main(
      argc, argv, [](const qv::bench::TRatioReporter::TTimes& t) {
        // The plain run's time, or the median when the runs were repeated.
        auto time = [&](const std::string& name) {
          for (const std::string& key : {name + "_median", name})
            if (auto it = t.find(key); it != t.end()) return it->second;
          return 0.0;
        };
        const double repaint = time("BM_ViewRepaint"), render = time("BM_ViewRender");
        const double draw = time("BM_DrawScaledImage");
        std::printf("\nimage view, 24 MP photo fitted into 1920 x 1080:\n");
        if (repaint > 0 && draw > 0)
          std::printf(
              "  view repaint / one drawImage of the scaled picture: %.2fx (target <= 1.2)\n",
              repaint / draw);
        if (render > 0 && draw > 0)
          std::printf("  view render into an image / one drawImage:          %.2fx\n",
                      render / draw);
      });
}
