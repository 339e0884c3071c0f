// Step latency of the slideshow: from a viewer's step request to the new picture
// composed and painted in the view, on a show of 24-megapixel JPEGs on a 1920 x 1080
// screen, effects off; with the next picture decoded ahead on the worker thread, and
// with the picture decoded when its step comes. Prints both medians and the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/show_fixture.h"
#include "picture/picture_reader.h"
#include "ratio_reporter.h"
#include "picture/picture_source.h"
#include "show/window/slide_show.h"
#include "support/fake_timer.h"
#include "ui/image_view.h"

namespace {

using namespace qv;

constexpr int kPictures = 4;

// 6000 x 4000 JPEGs made from the bundled 22-megapixel photo, each a little different.
std::vector<TBytes> MakePictures() {
  QImage photo(QV_TEST_DATA "/pictures/canon_eos_5d_mark_iii_22mp.jpg");
  if (photo.isNull()) {
    std::fprintf(stderr, "cannot read the bundled photo\n");
    std::exit(1);
  }
  QImage big = photo.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<TBytes> out;
  for (int i = 0; i < kPictures; ++i) {
    QImage v = (i % 2) ? big.mirrored(true, false) : big;
    if (i >= 2) v = v.mirrored(false, true);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    v.save(&buf, "JPEG", 90);
    out.emplace_back(jpeg.begin(), jpeg.end());
  }
  return out;
}

struct TShowRig {
  test::TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  test::TFakeClock Clock;
  std::unique_ptr<TSlideShow> Window;

  explicit TShowRig(bool decodeAhead) {
    static const std::vector<TBytes> pictures = MakePictures();
    test::TShowSpec showSpec;
    for (int i = 0; i < kPictures; ++i)
      showSpec.Images.push_back({"p" + std::to_string(i) + ".jpg", 0, pictures[size_t(i)]});
    const std::string path = Dir.File("show.exe");
    Cat.DatabaseFile = path;
    Cat.StartOffset = test::WriteShow(path, showSpec);
    Cat.ShowSettings = &Settings;
    Settings.SS_DelayTime = 10;
    Settings.SS_UseRepeat = true;
    Settings.SS_UseEffects = false;
    Settings.SS_Smooth = true;
    Cat.OpenImages(false);
    Cat.OpenMusic();
    Window = std::make_unique<TSlideShow>(Cat, Settings, nullptr, Clock.Factory());
    Window->SetPreload(decodeAhead);
    Window->show();
    Settle();
  }
  // What happens between two steps of a real show: queued work runs and the worker
  // finishes the next picture.
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    Window->Source().WaitIdle();
  }
};

// Median step times in ms, by decode-ahead on (true) and off.
std::map<bool, double> Medians;

void Step(benchmark::State& state, bool decodeAhead) {
  TShowRig rig(decodeAhead);
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    rig.Settle();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    rig.Window->Engine().RequestStep(false);
    rig.Window->ImageView2->repaint();  // composed and painted, not only scheduled
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  Medians[decodeAhead] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["median_ms"] = Medians[decodeAhead];
}

void BM_StepDecodedAhead(benchmark::State& state) {
  Step(state, true);
}
void BM_StepDecodedOnTheSpot(benchmark::State& state) {
  Step(state, false);
}
BENCHMARK(BM_StepDecodedAhead)
    ->UseManualTime()
    ->Iterations(24)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepDecodedOnTheSpot)
    ->UseManualTime()
    ->Iterations(12)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A 1920 x 1080 screen without a display.
  QTemporaryDir tmp;
  const QString config = tmp.filePath("screen.json");
  QFile f(config);
  f.open(QIODevice::WriteOnly);
  f.write(
      R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  QApplication app(argc, argv);
  // The summary compares medians: one slow step (the worker still busy) must not hide
  // the typical one.
  return qv::bench::TRatioReporter::Main(argc, argv, [](const qv::bench::TRatioReporter::TTimes&) {
    const double ahead = Medians[true], spot = Medians[false];
    std::printf(
        "\nmedian step with decode-ahead: %.2f ms (target <= 16 ms); decoded on the spot: %.2f ms; "
        "ratio %.1fx (target >= 5x)\n",
        ahead, spot, ahead > 0 ? spot / ahead : 0.0);
  });
}
