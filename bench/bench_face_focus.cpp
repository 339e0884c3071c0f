// Looking for faces in a 22-megapixel camera JPEG, as the builder does for each picture of
// a moving show that takes the default move: the decode at the search size, the search
// itself, and the two together, against the work a still show does for the same picture
// (its thumbnail's decode). Prints the cost per picture and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/bytes.h"
#include "picture/picture_reader.h"
#include "ratio_reporter.h"
#include "tools/picture_faces.h"

namespace {

using qv::TBytes;

const TBytes& Photo() {
  static const TBytes bytes = [] {
    std::ifstream in(QV_TEST_DATA "/pictures/canon_eos_5d_mark_iii_22mp.jpg", std::ios::binary);
    TBytes b(std::istreambuf_iterator<char>(in), {});
    if (b.empty()) std::fprintf(stderr, "the test photo cannot be read\n");
    return b;
  }();
  return bytes;
}

// The builder's decode for a still show's thumbnail.
void BM_StillPictureDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::ReadPicture(Photo(), QSize(160, 120)));
}
BENCHMARK(BM_StillPictureDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FaceSearchDecode(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(qv::ReadPicture(Photo(), qv::pack::FaceSearchSize()));
}
BENCHMARK(BM_FaceSearchDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FaceSearchOnly(benchmark::State& state) {
  const QImage picture = qv::ReadPicture(Photo(), qv::pack::FaceSearchSize()).Image;
  (void)qv::pack::FaceFocusOf(picture);  // the models read once, as in a build
  for (auto _ : state) benchmark::DoNotOptimize(qv::pack::FaceFocusOf(picture));
}
BENCHMARK(BM_FaceSearchOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FaceFocusOfPicture(benchmark::State& state) {
  (void)qv::pack::FaceFocusOf(Photo());
  for (auto _ : state) benchmark::DoNotOptimize(qv::pack::FaceFocusOf(Photo()));
}
BENCHMARK(BM_FaceFocusOfPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return qv::bench::TRatioReporter::Main(argc, argv, [](const auto& t) {
    using R = qv::bench::TRatioReporter;
    const double still = R::Time(t, "BM_StillPictureDecode");
    const double faces = R::Time(t, "BM_FaceFocusOfPicture");
    if (still <= 0 || faces <= 0) return;
    std::printf(
        "\nfaces of one 22-megapixel picture: %.0f ms (decode %.0f ms, search %.0f ms),"
        " %.1f x the still show's decode of it (%.0f ms)\n",
        faces, R::Time(t, "BM_FaceSearchDecode"), R::Time(t, "BM_FaceSearchOnly"), faces / still,
        still);
  });
}
