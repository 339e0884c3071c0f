// Decoding a 22-megapixel camera JPEG: our reader fitted to 1920 x 1080 and at full size,
// against libjpeg-turbo's own decode (TurboJPEG) with and without DCT scaling. Prints the
// time ratios and the peak memory each decode adds (measured in a fresh process each).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "picture/picture_reader.h"

namespace {

using qv::TBytes;

const TBytes& Photo() {
  static const TBytes bytes = [] {
    std::string here = __FILE__;
    std::string path =
        here.substr(0, here.rfind('/')) + "/../tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg";
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

const QSize kScreen(1920, 1080);

// libjpeg-turbo's decode at the smallest of its scaling factors that still covers the
// box (the picture's aspect kept), or at full size.
size_t TurboDecode(const TBytes& jpeg, bool scaled) {
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, cs = 0;
  tjDecompressHeader3(tj, jpeg.data(), (unsigned long)jpeg.size(), &w, &h, &sub, &cs);
  int outW = w, outH = h;
  if (scaled) {
    QSize fit = QSize(w, h).scaled(kScreen, Qt::KeepAspectRatio);
    int n = 0;
    tjscalingfactor* f = tjGetScalingFactors(&n);
    for (int i = 0; i < n; ++i) {
      int sw = TJSCALED(w, f[i]), sh = TJSCALED(h, f[i]);
      if (sw >= fit.width() && sh >= fit.height() && sw * sh < outW * outH) outW = sw, outH = sh;
    }
  }
  std::vector<uint8_t> pixels(size_t(outW) * outH * 4);
  tjDecompress2(tj, jpeg.data(), (unsigned long)jpeg.size(), pixels.data(), outW, 0, outH,
                TJPF_BGRX, 0);
  tjDestroy(tj);
  return pixels.size();
}

void BM_OursFitted(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ReadPicture(Photo(), kScreen));
}
void BM_TurboScaled(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TurboDecode(Photo(), true));
}
void BM_OursFull(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ReadPicture(Photo()));
}
void BM_TurboFull(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TurboDecode(Photo(), false));
}
BENCHMARK(BM_OursFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboFull)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) Ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// The decodes whose peak memory is measured, each in a fresh process (a fork of this
// one would inherit the libraries' locks and threads).
const std::map<std::string, std::function<void()>>& Decodes() {
  static const std::map<std::string, std::function<void()>> kDecodes = {
      {"ours-fitted", [] { qv::ReadPicture(Photo(), kScreen); }},
      {"turbo-scaled", [] { TurboDecode(Photo(), true); }},
      {"ours-full", [] { qv::ReadPicture(Photo()); }},
      {"turbo-full", [] { TurboDecode(Photo(), false); }},
  };
  return kDecodes;
}

// In the child: warm the libraries up with a tiny decode, then print the memory the
// measured decode adds to the resident size, in kB.
int MeasureHere(const std::string& name) {
  auto it = Decodes().find(name);
  if (it == Decodes().end() || Photo().empty()) return 1;
  qv::ReadPicture(Photo(), QSize(64, 64));
  TurboDecode(Photo(), true);
  long before = StatusKb("VmRSS:");
  it->second();
  std::printf("%ld\n", StatusKb("VmHWM:") - before);
  return 0;
}

double PeakMb(const std::string& name) {
  std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe --peak-memory " + name;
  FILE* child = popen(cmd.c_str(), "r");
  if (!child) return -1;
  long kb = -1;
  if (std::fscanf(child, "%ld", &kb) != 1) kb = -1;
  pclose(child);
  return kb / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (Photo().empty()) {
    std::fprintf(stderr, "cannot read the test photo\n");
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") return MeasureHere(argv[2]);
  const double memOursFitted = PeakMb("ours-fitted"), memTurboScaled = PeakMb("turbo-scaled");
  const double memOursFull = PeakMb("ours-full"), memTurboFull = PeakMb("turbo-full");

  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto ms = [&](const char* name) { return reporter.Ms.count(name) ? reporter.Ms[name] : 0.0; };
  const double oursFitted = ms("BM_OursFitted"), turboScaled = ms("BM_TurboScaled");
  const double oursFull = ms("BM_OursFull"), turboFull = ms("BM_TurboFull");
  std::printf("\n22 MP JPEG (5760 x 3840), fitted to 1920 x 1080:\n");
  if (oursFitted > 0 && turboScaled > 0)
    std::printf("  ours fitted / libjpeg-turbo scaled: %.2fx (target <= 1.3)\n",
                oursFitted / turboScaled);
  if (oursFitted > 0 && oursFull > 0)
    std::printf("  ours full / ours fitted:            %.2fx (target >= 3)\n",
                oursFull / oursFitted);
  if (oursFull > 0 && turboFull > 0)
    std::printf("  ours full / libjpeg-turbo full:     %.2fx\n", oursFull / turboFull);
  std::printf(
      "peak memory added by one decode (MB): ours fitted %.1f, libjpeg-turbo scaled %.1f, "
      "ours full %.1f, libjpeg-turbo full %.1f\n",
      memOursFitted, memTurboScaled, memOursFull, memTurboFull);
  return 0;
}
