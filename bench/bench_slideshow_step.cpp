// Step latency of the slideshow: from a viewer's step request to the new picture
// composed and painted in the view, on a show of 24-megapixel JPEGs on a 1920 x 1080
// screen, effects off; with the next picture decoded ahead on the worker thread, and
// with the picture decoded when its step comes. Three kinds of picture: landscape
// (stored 6000 x 4000), portrait (the same turned by jpegtran: stored 4000 x 6000) and
// exif6 (the landscape file with EXIF orientation 6, set by exiftool: upright 4000 x
// 6000). Prints the medians, decode-ahead against on the spot, and each portrait kind
// against landscape.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_reader.h"
#include "ratio_reporter.h"
#include "picture/picture_source.h"
#include "show/window/slide_show.h"
#include "support/fake_timer.h"
#include "support/show_fixture.h"
#include "ui/image_view.h"

namespace {

using namespace qv;

constexpr int kPictures = 4;

enum class TKind { Landscape, Portrait, Exif6 };
const char* const kKindNames[] = {"landscape", "portrait", "exif6"};

// Runs a standard tool over one JPEG file; the bench stops when it is missing.
void Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed (libjpeg-turbo-progs and libimage-exiftool-perl needed)\n",
                 qPrintable(program));
    std::exit(1);
  }
}

TBytes ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    std::exit(1);
  }
  const QByteArray b = f.readAll();
  return TBytes(b.begin(), b.end());
}

// 6000 x 4000 JPEGs made from the bundled 22-megapixel photo, each a little different,
// and the portrait kinds made from those files.
std::vector<TBytes> MakePictures(TKind kind) {
  QImage photo(QV_TEST_DATA "/pictures/canon_eos_5d_mark_iii_22mp.jpg");
  if (photo.isNull()) {
    std::fprintf(stderr, "cannot read the bundled photo\n");
    std::exit(1);
  }
  QImage big = photo.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QTemporaryDir dir;
  std::vector<TBytes> out;
  for (int i = 0; i < kPictures; ++i) {
    QImage v = (i % 2) ? big.mirrored(true, false) : big;
    if (i >= 2) v = v.mirrored(false, true);
    const QString landscape = dir.filePath(QString("p%1.jpg").arg(i));
    const QString turned = dir.filePath(QString("t%1.jpg").arg(i));
    v.save(landscape, "JPEG", 90);
    switch (kind) {
      case TKind::Landscape:
        out.push_back(ReadAll(landscape));
        break;
      case TKind::Portrait:
        // 6000 and 4000 are whole numbers of blocks: the quarter turn is exact.
        Run("jpegtran",
            {"-perfect", "-rotate", "90", "-copy", "none", "-outfile", turned, landscape});
        out.push_back(ReadAll(turned));
        break;
      case TKind::Exif6:
        Run("exiftool", {"-q", "-n", "-Orientation=6", "-o", turned, landscape});
        out.push_back(ReadAll(turned));
        break;
    }
  }
  return out;
}

struct TShowRig {
  test::TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  test::TFakeClock Clock;
  std::unique_ptr<TSlideShow> Window;

  TShowRig(TKind kind, bool decodeAhead) {
    static std::map<TKind, std::vector<TBytes>> made;
    if (!made.count(kind)) made[kind] = MakePictures(kind);
    const std::vector<TBytes>& pictures = made[kind];
    test::TShowSpec showSpec;
    for (int i = 0; i < kPictures; ++i)
      showSpec.Images.push_back({"p" + std::to_string(i) + ".jpg", 0, pictures[size_t(i)]});
    const std::string path = Dir.File("show.exe");
    Cat.UsePackage({path, test::WriteShow(path, showSpec)});
    Cat.UseSettings(&Settings);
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

// Median step times in ms, by kind and decode-ahead on (true) and off.
std::map<std::pair<TKind, bool>, double> Medians;

void Step(benchmark::State& state, TKind kind, bool decodeAhead) {
  TShowRig rig(kind, decodeAhead);
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    rig.Settle();
    // Decoded on the spot: nothing of an earlier round may still be in the cache.
    if (!decodeAhead) rig.Window->Source().Clear();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    rig.Window->Engine().RequestStep(false);
    rig.Window->ImageView2->repaint();  // composed and painted, not only scheduled
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  Medians[{kind, decodeAhead}] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["median_ms"] = Medians[{kind, decodeAhead}];
}

void BM_StepDecodedAhead(benchmark::State& state) {
  Step(state, TKind(state.range(0)), true);
}
void BM_StepDecodedOnTheSpot(benchmark::State& state) {
  Step(state, TKind(state.range(0)), false);
}
BENCHMARK(BM_StepDecodedAhead)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(24)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepDecodedOnTheSpot)
    ->ArgName("kind")
    ->DenseRange(0, 2)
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
    // A step decoded ahead takes a few milliseconds of any kind: the ratio to landscape
    // is read beside the 16 ms target, which every kind must meet.
    std::printf("\nkind 0 landscape, 1 portrait (stored turned), 2 exif6 (EXIF orientation 6)\n");
    const double landscape = Medians[{TKind::Landscape, true}];
    for (TKind kind : {TKind::Landscape, TKind::Portrait, TKind::Exif6}) {
      const double ahead = Medians[{kind, true}], spot = Medians[{kind, false}];
      std::printf(
          "%-9s median step with decode-ahead: %6.2f ms (target <= 16 ms); on the spot: %7.2f ms; "
          "ratio %5.1fx (target >= 5x); / landscape %.2fx\n",
          kKindNames[int(kind)], ahead, spot, ahead > 0 ? spot / ahead : 0.0,
          landscape > 0 ? ahead / landscape : 0.0);
    }
  });
}
