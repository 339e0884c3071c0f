// Reading every blob of a package through the table cursor, against plain pread of the
// same stored bytes and against SQLite's incremental blob read of the same data in a
// one-table database. Uncompressed and compressed packages. Prints ratios and the peak
// memory growth of a cursor pass (which should stay near the largest blob).
//
// QV_BENCH_RECORDS (default 1000) sets the record count; blob sizes are drawn
// log-uniformly from 100 KB to 5 MB (a database is at most 2 GiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>

#include "base/byte_order.h"
#include "db/create/db_create.h"
#include "db/table.h"
#include "ratio_reporter.h"

namespace {

// The blob positions let BM_Pread fetch the same bytes with no table layer in between.
struct Package {
  std::string path;
  // Each pair is (absolute file position, stored length), in the order in which Build walks the
  // records.
  std::vector<std::pair<int64_t, int64_t>> extents;  // stored bytes of each blob
};

// Builds three files from one list of sizes in a temporary directory and removes the directory
// when destroyed. sizes must be filled before Build runs, because both packages and the SQLite
// table take their record count and blob lengths from it.
struct Fixture {
  std::string dir;
  Package plain, packed;
  std::string sqlitePath;
  size_t largest = 0;
  std::vector<size_t> sizes;

  // The same n and seed give the same bytes, so all three files hold identical blobs without
  // keeping them in memory. Three bytes in four are random; every fourth is i >> 10, which stays
  // the same for 1024 bytes (4 at i = 4096), so the data is only partly compressible.
  static qv::TBytes Value(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    qv::TBytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = (i & 3) ? uint8_t(rng()) : uint8_t(i >> 10);
    return v;
  }

  void Build(Package& p, bool compressed) {
    p.path = dir + (compressed ? "/packed.db" : "/plain.db");
    qv::TDatabaseSchema schema;
    schema.Compressed = compressed;
    schema.Tables = {{"Images", {{"n", qv::ftInteger}, {"imagedata", qv::ftBlob}}, {}}};
    qv::CreateDatabaseFile(p.path, schema);
    qv::TTinyTable t;
    t.SetDatabaseName(p.path);
    t.SetTableName("Images");
    t.Open();
    for (size_t i = 0; i < sizes.size(); ++i) {
      t.Append();
      t.FieldByName("n").SetAsInteger(int32_t(i));
      qv::TBytes v = Value(sizes[i], unsigned(i));
      t.CreateBlobStream(t.FieldByName("imagedata"), qv::bmWrite)->Write(v.data(), v.size());
      t.Post();
    }
    // Where the stored bytes are, for the pread baseline.
    int fd = open(p.path.c_str(), O_RDONLY);
    // Field 1 is imagedata; its offset is added to a record's position to reach the blob field.
    int off = t.TableIO()->FieldDefs()[1].Offset;
    for (const auto& e : t.TableIO()->OrderList(0)) {
      uint8_t d[20];
      // The first four bytes of the field are the blob's position and the next four its length,
      // both little-endian: 00 10 00 00 reads as 4096. A short read aborts, since a wrong extent
      // would spoil the baseline.
      if (pread(fd, d, 20, e.RecPos + off) != 20) std::abort();
      p.extents.push_back({qv::LoadLE32(d), qv::LoadLE32(d + 4)});
    }
    close(fd);
  }

  Fixture() {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/qvblobbench.XXXXXX";
    dir = mkdtemp(tmpl);
    int n = std::getenv("QV_BENCH_RECORDS") ? std::atoi(std::getenv("QV_BENCH_RECORDS")) : 1000;
    std::mt19937 rng(7);
    // Drawing the logarithm evenly makes small and large blobs equally likely by ratio: the
    // midpoint of the range gives about 707 KB, so roughly half of the blobs are smaller than
    // that. The fixed seed repeats the same sizes in every run.
    std::uniform_real_distribution<double> u(std::log(100e3), std::log(5e6));
    for (int i = 0; i < n; ++i) sizes.push_back(size_t(std::exp(u(rng))));
    for (size_t s : sizes) largest = std::max(largest, s);
    Build(plain, false);
    Build(packed, true);
    sqlitePath = dir + "/blobs.sqlite";
    sqlite3* db;
    sqlite3_open(sqlitePath.c_str(), &db);
    // One transaction without a rollback journal keeps the filling quick; the COMMIT after the
    // loop ends it.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; CREATE TABLE images(n INTEGER PRIMARY KEY, data BLOB);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "INSERT INTO images VALUES(?, ?)", -1, &st, nullptr);
    for (size_t i = 0; i < sizes.size(); ++i) {
      qv::TBytes v = Value(sizes[i], unsigned(i));
      // Keys start at 1. An INTEGER PRIMARY KEY is the rowid, which is how BM_SqliteBlob finds
      // blob i at row i + 1.
      sqlite3_bind_int(st, 1, int(i) + 1);
      // SQLITE_TRANSIENT makes SQLite take its own copy, because v is gone after this round while
      // the binding outlives sqlite3_reset.
      sqlite3_bind_blob(st, 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    // The statement must be finalized first, or sqlite3_close refuses to close the connection.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Fixture() {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("cleanup");
  }
};
// Set in main before any benchmark runs; the benchmark functions reach the files through it.
Fixture* gF = nullptr;

// Counts uncompressed sizes, so the compressed package's rate is also in bytes delivered, not
// bytes read from disk.
int64_t TotalBytes() {
  int64_t t = 0;
  for (size_t s : gF->sizes) t += int64_t(s);
  return t;
}

// Opens the table afresh on each call, so the cost of opening is part of every timed pass.
void CursorPass(const std::string& path, benchmark::State* st) {
  qv::TTinyTable t;
  t.SetDatabaseName(path);
  t.SetTableName("Images");
  t.SetReadOnly(true);
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    auto s = t.CreateBlobStream(t.FieldByName("imagedata"), qv::bmRead);
    benchmark::DoNotOptimize(s->Bytes().data());
  }
}

void BM_CursorPlain(benchmark::State& st) {
  for (auto _ : st) CursorPass(gF->plain.path, &st);
  st.SetBytesProcessed(int64_t(st.iterations()) * TotalBytes());
}
void BM_CursorCompressed(benchmark::State& st) {
  for (auto _ : st) CursorPass(gF->packed.path, &st);
  st.SetBytesProcessed(int64_t(st.iterations()) * TotalBytes());
}
void BM_Pread(benchmark::State& st) {
  for (auto _ : st) {
    int fd = open(gF->plain.path.c_str(), O_RDONLY);
    for (const auto& [pos, size] : gF->plain.extents) {
      // A new buffer for each blob puts allocation into the baseline as well.
      std::vector<uint8_t> buf(static_cast<size_t>(size));
      if (pread(fd, buf.data(), buf.size(), pos) < 0) std::abort();
      benchmark::DoNotOptimize(buf.data());
    }
    close(fd);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * TotalBytes());
}
void BM_SqliteBlob(benchmark::State& st) {
  for (auto _ : st) {
    sqlite3* db;
    sqlite3_open_v2(gF->sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_blob* blob = nullptr;
    for (size_t i = 0; i < gF->sizes.size(); ++i) {
      // Only the first row opens a handle; later rows move that handle with reopen, which is
      // cheaper than opening a new one.
      if (!blob)
        sqlite3_blob_open(db, "main", "images", "data", int64_t(i) + 1, 0, &blob);
      else
        sqlite3_blob_reopen(blob, int64_t(i) + 1);
      std::vector<uint8_t> buf(size_t(sqlite3_blob_bytes(blob)));
      sqlite3_blob_read(blob, buf.data(), int(buf.size()), 0);
      benchmark::DoNotOptimize(buf.data());
    }
    sqlite3_blob_close(blob);
    sqlite3_close(db);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * TotalBytes());
}

BENCHMARK(BM_CursorPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CursorCompressed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Counts live heap bytes so that the peak of a cursor pass can be measured exactly.
namespace {
std::atomic<int64_t> gLive{0}, gPeak{0};
}
// Replaces the global allocator for the whole program. Memory that C code takes straight from
// malloc is not counted. A request for 0 bytes becomes 1, since malloc(0) may return null without
// having failed.
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  int64_t live = gLive += int64_t(malloc_usable_size(p));
  int64_t peak = gPeak.load();
  // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
  // has stored a higher one: with live 120 and peak 100, finding 130 there stops it.
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // The size must be read before the block is freed, and by the same measure as in operator new,
  // or gLive would drift.
  gLive -= int64_t(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  gF = &fixture;
  // Peak heap of one cursor pass over each package, beyond what was live before it.
  for (const std::string* path : {&fixture.plain.path, &fixture.packed.path}) {
    int64_t base = gLive.load();
    // Restarting the peak at the current level drops the high mark left by building the files or
    // by the previous pass.
    gPeak = base;
    CursorPass(*path, nullptr);
    std::printf("%s: records %zu, largest blob %zu KB, peak heap of a cursor pass %lld KB\n",
                path->c_str(), fixture.sizes.size(), fixture.largest / 1024,
                (long long)((gPeak.load() - base) / 1024));
  }
  using qv::bench::TRatioReporter;
  // These are ratios of times, so lower is better: 1.10 means the cursor takes 10% longer than
  // pread.
  TRatioReporter reporter([](const TRatioReporter::TTimes& t) {
    auto time = [&](const char* n) { return TRatioReporter::Time(t, n); };
    std::printf("ratio cursor/pread (uncompressed): %.3f (target <= 1.10)\n",
                time("BM_CursorPlain") / time("BM_Pread"));
    std::printf("ratio cursor/sqlite (uncompressed): %.3f (target <= 1.00)\n",
                time("BM_CursorPlain") / time("BM_SqliteBlob"));
    std::printf("ratio compressed/uncompressed cursor: %.3f\n",
                time("BM_CursorCompressed") / time("BM_CursorPlain"));
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
