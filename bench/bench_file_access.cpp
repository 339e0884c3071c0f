// Positioned reads through the file-access layer (a database at a start offset inside
// a host file) against plain pread of the same bytes. Prints the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>

#include "db/create/db_create.h"
#include "db/file_io.h"
#include "ratio_reporter.h"

namespace {

// The database starts 1 MiB into the host file.
constexpr int32_t kOffset = 1 << 20;
constexpr size_t kDbSize = 64 << 20;

// Writes the host file, filler followed by the database, and draws the read positions; the file is
// deleted at exit.
struct Fixture {
  std::string path;
  std::vector<int64_t> positions;
  Fixture() {
    char tmpl[] = "/tmp/qvbench.XXXXXX";
    int fd = mkstemp(tmpl);
    path = tmpl;
    qv::TDatabaseSchema schema;
    schema.Tables = {{"T", {{"n", qv::ftInteger}}, {}}};
    qv::TBytes db = qv::BuildDatabaseImage(schema);
    // A real database image comes first and is then padded to 64 MiB, which gives the reads room
    // to spread out.
    db.resize(kDbSize, 0x5A);
    qv::TBytes host(kOffset, 0x90);
    if (pwrite(fd, host.data(), host.size(), 0) < 0 ||
        pwrite(fd, db.data(), db.size(), kOffset) < 0)
      std::perror("pwrite");
    close(fd);
    std::mt19937 rng(1);
    // Positions count from the start of the database. Leaving out the last 65536 bytes, the
    // longest read timed, keeps every read inside the file.
    for (int i = 0; i < 4096; ++i) positions.push_back(int64_t(rng() % (kDbSize - 65536)));
  }
  ~Fixture() { unlink(path.c_str()); }
};
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_FileIOReadAt(benchmark::State& st) {
  const size_t len = size_t(st.range(0));
  qv::TTinyDBFileIO io(nullptr);
  io.Open(F().path, qv::mtDisk, kOffset, true, false);
  std::vector<uint8_t> buf(len);
  size_t i = 0;
  for (auto _ : st) {
    // The position is passed without kOffset, which was given to Open. The mask wraps the index
    // after 4096 positions, a power of two.
    io.ReadAt(F().positions[i++ & 4095], buf.data(), len);
    benchmark::DoNotOptimize(buf.data());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(len));
}

void BM_Pread(benchmark::State& st) {
  const size_t len = size_t(st.range(0));
  int fd = open(F().path.c_str(), O_RDONLY);
  std::vector<uint8_t> buf(len);
  size_t i = 0;
  for (auto _ : st) {
    // Here kOffset is added by hand, so both benchmarks read the same bytes in the same order.
    if (pread(fd, buf.data(), len, kOffset + F().positions[i++ & 4095]) < 0) std::abort();
    benchmark::DoNotOptimize(buf.data());
  }
  close(fd);
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(len));
}

// The lengths become part of the benchmark names, and main looks up those names, so the two lists
// must agree.
BENCHMARK(BM_FileIOReadAt)->Arg(75)->Arg(5124)->Arg(65536);
BENCHMARK(BM_Pread)->Arg(75)->Arg(5124)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
  F();  // the sample data is made before anything is timed
  using qv::bench::TRatioReporter;
  return TRatioReporter::Main(argc, argv, [](const TRatioReporter::TTimes& t) {
    for (const char* arg : {"75", "5124", "65536"}) {
      double a = TRatioReporter::Time(t, std::string("BM_FileIOReadAt/") + arg);
      double b = TRatioReporter::Time(t, std::string("BM_Pread/") + arg);
      // A pair is skipped unless both times are present, as when a filter leaves one side out.
      if (a > 0 && b > 0)
        std::printf("ratio file access/pread at %s bytes: %.3f (target <= 1.05)\n", arg, a / b);
    }
  });
}
