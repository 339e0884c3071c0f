// Decoding a compressed value through the ZLIB module against zlib's own one-shot
// uncompress of the same stream. Prints the ratio (module time / raw inflate time).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>

#include "db/modules/compress_zlib.h"
#include "ratio_reporter.h"

namespace {

qv::TBytes Sample(size_t n) {
  // Photo-like data: mostly noise with some structure, compressing to about 60%.
  std::mt19937 rng(42);
  qv::TBytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (i % 3 == 0) ? uint8_t(i >> 4) : uint8_t(rng() & 0x3F);
  return v;
}

struct Fixture {
  qv::TBytes value = Sample(8 << 20);
  qv::TBytes stored;
  Fixture() {
    qv::TCompAlgo_Zlib z(nullptr);
    z.EncodeStream(value, stored);
  }
};
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_ModuleDecode(benchmark::State& st) {
  qv::TCompAlgo_Zlib z(nullptr);
  qv::TBytes out;
  for (auto _ : st) {
    z.DecodeStream(F().stored, out);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(F().value.size()));
}

// The same work as the module: a fresh value buffer per decode, then one inflate.
void BM_RawInflate(benchmark::State& st) {
  for (auto _ : st) {
    qv::TBytes out(F().value.size());
    uLongf len = out.size();
    uncompress(out.data(), &len, F().stored.data() + 4, F().stored.size() - 4);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(F().value.size()));
}

BENCHMARK(BM_ModuleDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);

// Collects the two timings and prints their ratio at the end.

}  // namespace

int main(int argc, char** argv) {
  F();  // the sample data is made before anything is timed
  using qv::bench::TRatioReporter;
  return TRatioReporter::Main(argc, argv, [](const TRatioReporter::TTimes& t) {
    double m = TRatioReporter::Time(t, "BM_ModuleDecode"),
           raw = TRatioReporter::Time(t, "BM_RawInflate");
    if (m > 0 && raw > 0) std::printf("ratio module/inflate: %.3f (target <= 1.05)\n", m / raw);
  });
}
