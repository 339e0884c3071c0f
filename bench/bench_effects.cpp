// One 1920 x 1080 frame of every transition effect against one full-frame
// QPainter::drawImage of a picture of that size, the least any frame can cost.
// Prints each effect's ratio, the median over all effects (target at most 4x) and the
// slowest (target at most 10x). The machine is shared, so each effect's frames are
// timed interleaved with drawImage calls and the ratio is taken from those pairs:
// a busy neighbour then slows both sides of a ratio alike.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ui/effects/effect_table.h"
#include "ui/effects/test_pictures.h"

namespace {

struct Fixture {
  QImage From = qv::test::Noise(1920, 1080, 1);
  QImage To = qv::test::Noise(1920, 1080, 2);
};
Fixture& F() {
  static Fixture f;
  return f;
}

void DrawImage(QImage& out) {
  QPainter painter(&out);
  painter.drawImage(0, 0, F().To);
}

double& StandaloneDrawImageMs() {
  static double ms = 0;
  return ms;
}

void BM_DrawImage(benchmark::State& st) {
  using TClock = std::chrono::steady_clock;
  QImage out(F().From.size(), QImage::Format_ARGB32_Premultiplied);
  const auto t0 = TClock::now();
  int64_t n = 0;
  for (auto _ : st) {
    DrawImage(out);
    benchmark::DoNotOptimize(out.constBits());
    ++n;
  }
  if (n > 0)
    StandaloneDrawImageMs() =
        std::chrono::duration<double, std::milli>(TClock::now() - t0).count() / double(n);
}
BENCHMARK(BM_DrawImage)->Unit(benchmark::kMillisecond)->MinTime(0.2);

struct TTiming {
  double EffectMs = 0, DrawImageMs = 0;
};
std::map<int, TTiming>& Timings() {
  static std::map<int, TTiming> t;
  return t;
}

// Frames at progress spread over the animation, into one reused buffer as the
// transition runner draws them, each followed by one drawImage for the ratio.
void BM_Effect(benchmark::State& st) {
  using TClock = std::chrono::steady_clock;
  const int n = int(st.range(0));
  const int code = qv::EffectCodeOfListNumber(n);
  QImage out, base(F().From.size(), QImage::Format_ARGB32_Premultiplied);
  double effect = 0, draw = 0;
  int i = 0;
  for (auto _ : st) {
    const double p = 0.05 + 0.9 * ((i++ * 7) % 19) / 18.0;
    const auto t0 = TClock::now();
    qv::RenderEffectFrame(code, F().From, F().To, p, 1, out);
    benchmark::DoNotOptimize(out.constBits());
    const auto t1 = TClock::now();
    DrawImage(base);
    benchmark::DoNotOptimize(base.constBits());
    const auto t2 = TClock::now();
    effect += std::chrono::duration<double, std::milli>(t1 - t0).count();
    draw += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  if (i > 0) Timings()[n] = {effect / i, draw / i};
  st.counters["ratio"] = draw > 0 ? effect / draw : 0;
}
BENCHMARK(BM_Effect)->DenseRange(1, 156)->Unit(benchmark::kMillisecond)->MinTime(0.1);

void Summary() {
  std::vector<std::pair<double, int>> ratios;
  std::printf("\n%-5s %-5s %-50s %9s %9s %7s\n", "list", "code", "effect", "ms", "draw ms",
              "ratio");
  for (const auto& [n, t] : Timings()) {
    const int code = qv::EffectCodeOfListNumber(n);
    const double ratio = t.EffectMs / t.DrawImageMs;
    ratios.push_back({ratio, n});
    std::printf("%-5d %-5d %-50s %9.3f %9.3f %6.2fx\n", n, code, qv::EffectName(code).c_str(),
                t.EffectMs, t.DrawImageMs, ratio);
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  // The same figures against drawImage timed on its own (warm caches, so a stricter
  // baseline than the interleaved one).
  if (StandaloneDrawImageMs() > 0) {
    std::vector<double> ms;
    for (const auto& [n, t] : Timings()) ms.push_back(t.EffectMs / StandaloneDrawImageMs());
    std::sort(ms.begin(), ms.end());
    const size_t k = ms.size();
    std::printf("\nagainst drawImage alone (%.3f ms): median %.2fx, slowest %.2fx\n",
                StandaloneDrawImageMs(), k % 2 ? ms[k / 2] : (ms[k / 2 - 1] + ms[k / 2]) / 2,
                ms.back());
  }
  const size_t m = ratios.size();
  const double median =
      m % 2 ? ratios[m / 2].first : (ratios[m / 2 - 1].first + ratios[m / 2].first) / 2;
  std::printf("\nmedian over %zu effects: %.2fx a full-frame drawImage (target at most 4x)\n", m,
              median);
  std::printf("slowest: %.2fx, list number %d, %s (target at most 10x)\n", ratios.back().first,
              ratios.back().second,
              qv::EffectName(qv::EffectCodeOfListNumber(ratios.back().second)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  return 0;
}
