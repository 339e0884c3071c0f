// The runtime archive as the packer writes it and the launcher reads it: what goes in
// comes out, the writer refuses what the reader would, and a damaged archive or header
// is caught by the reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "launcher/runtime_format.h"
#include "launcher/runtime_fixture.h"
#include "support/db_fixture.h"

namespace qv::runtime {
namespace {

// Round trips of runtime files through the format's writer and reader. The tests write a file with
// the fixture's helpers, and ReadBack opens it, reads the header and then the archive, and gathers
// entries, file bytes and the outcome in a TReadBack. Damage comes in two ways: a changed header
// handed to ReadBack while the file stays whole, or a copy of the file with one byte changed. Each
// damaged case must end with Ok false and a reason in Why.
struct TReadBack {
  std::vector<TEntry> Entries;
  std::map<std::string, std::string> Bytes;
  bool Ok = false;
  std::string Why;
};

// The header on disk must pass ReadHeader even when changed is given; only then does changed take
// its place for ReadArchive. A header that fails returns early, with Ok still false.
TReadBack ReadBack(const std::string& path, const THeader* changed = nullptr) {
  TReadBack r;
  test::TFd fd(path);
  struct stat st;
  fstat(fd.Fd, &st);
  THeader h;
  if (!ReadHeader(fd.Fd, uint64_t(st.st_size), h, &r.Why)) return r;
  if (changed) h = *changed;
  std::string* current = nullptr;
  TArchiveSink sink;
  sink.OnEntry = [&](const TEntry& e) {
    r.Entries.push_back(e);
    // Looking the path up creates its string, so an empty file has an entry in Bytes even if no
    // data follows. The pointer holds while later files are added, since a std::map never moves
    // its elements.
    current = e.Type == 'f' ? &r.Bytes[e.Path] : nullptr;
    return true;
  };
  sink.OnData = [&](const uint8_t* p, size_t n) {
    current->append(reinterpret_cast<const char*>(p), n);
    return true;
  };
  sink.OnFileEnd = [] { return true; };
  r.Ok = ReadArchive(fd.Fd, h, sink, &r.Why);
  return r;
}

std::string Pattern(size_t n) {
  std::string s(n, 0);
  // The same bytes on each run: index 1 gives 7919 >> 3 = 989, cut to 0xdd, and index 2 gives
  // 1979, cut to 0xbb.
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7919) >> 3);
  return s;
}

TEST(RuntimeArchive, WhatIsWrittenIsReadBack) {
  test::TTempDir dir;
  const std::string big = Pattern(2'500'000);  // more than one read buffer and zstd block
  const THeader written = test::WriteRuntimeFile(dir.File("rt"), std::string(64, 'c'), [&](TArchiveWriter& w) {
    w.AddFolder("bin");
    w.AddFile("bin/quorvex", true, 5, test::BytesReader("run!\n"));
    w.AddFolder("lib");
    w.AddFolder("lib/gstreamer-1.0");
    w.AddFile("lib/gstreamer-1.0/empty", false, 0, test::BytesReader(""));
    w.AddFile("lib/libbig.so", false, big.size(), test::BytesReader(big));
  });
  // Folders count as entries too, three here beside three files, but only file bytes count for the
  // size: 5 + 0 + 2,500,000.
  EXPECT_EQ(written.Entries, 6u);
  EXPECT_EQ(written.UnpackedSize, 5 + big.size());

  const TReadBack r = ReadBack(dir.File("rt"));
  ASSERT_TRUE(r.Ok) << r.Why;
  const std::vector<std::tuple<char, uint32_t, std::string, uint64_t>> want = {
      {'d', 0755, "bin", 0},
      {'f', 0755, "bin/quorvex", 5},
      {'d', 0755, "lib", 0},
      {'d', 0755, "lib/gstreamer-1.0", 0},
      {'f', 0644, "lib/gstreamer-1.0/empty", 0},
      {'f', 0644, "lib/libbig.so", big.size()},
  };
  ASSERT_EQ(r.Entries.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(std::make_tuple(r.Entries[i].Type, r.Entries[i].Mode, r.Entries[i].Path,
                              r.Entries[i].Size),
              want[i])
        << i;
  EXPECT_EQ(r.Bytes.at("bin/quorvex"), "run!\n");
  EXPECT_EQ(r.Bytes.at("lib/gstreamer-1.0/empty"), "");
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes.
  EXPECT_TRUE(r.Bytes.at("lib/libbig.so") == big);
}

TEST(RuntimeArchive, TheWriterRefusesWhatTheReaderWould) {
  TArchiveWriter w([](const uint8_t*, size_t) {}, 1);
  for (const char* path : {"", "/bin", "bin/", "a//b", "./a", "a/../b", ".."})
    EXPECT_THROW(w.AddFolder(path), std::runtime_error) << '"' << path << '"';
  EXPECT_THROW(w.AddFolder(std::string(kMaxPathLength + 1, 'p')), std::runtime_error);
  // A file whose bytes are not its size.
  EXPECT_THROW(w.AddFile("short", false, 10, test::BytesReader("abc")), std::runtime_error);
  EXPECT_THROW(w.AddFile("long", false, 2, test::BytesReader("abc")), std::runtime_error);
  EXPECT_THROW(w.AddFile("huge", false, kMaxUnpackedSize + 1, test::BytesReader("")),
               std::runtime_error);
  w.Finish();
  EXPECT_THROW(w.AddFolder("late"), std::runtime_error);
}

TEST(RuntimeArchive, DamageIsCaught) {
  test::TTempDir dir;
  const THeader h = test::WriteSmallRuntime(dir.File("rt"));
  // The untouched file must read well first, or the failures below would prove nothing about the
  // damage.
  ASSERT_TRUE(ReadBack(dir.File("rt")).Ok);

  // The header's counts against the archive.
  const struct {
    const char* What;
    std::function<void(THeader&)> Change;
  } headers[] = {
      {"fewer entries", [](THeader& x) { --x.Entries; }},
      {"more entries", [](THeader& x) { ++x.Entries; }},
      {"fewer bytes", [](THeader& x) { --x.UnpackedSize; }},
      {"more bytes", [](THeader& x) { ++x.UnpackedSize; }},
      {"blob cut short", [](THeader& x) { x.BlobSize -= 10; }},
  };
  for (const auto& c : headers) {
    THeader changed = h;
    c.Change(changed);
    const TReadBack r = ReadBack(dir.File("rt"), &changed);
    EXPECT_FALSE(r.Ok) << c.What;
    EXPECT_FALSE(r.Why.empty()) << c.What;
  }

  // A byte of the compressed archive changed (the frame's checksum or its decoding
  // fails), and a header whose signature is gone.
  for (uint64_t at : {h.BlobOffset() + h.BlobSize / 2, h.End() - 2, h.HeaderOffset}) {
    std::string bytes;
    {
      std::ifstream in(dir.File("rt"), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[at] = char(bytes[at] ^ 0x5a);
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // ReadBack opens the file.
    std::ofstream(dir.File("bad"), std::ios::binary) << bytes;
    const TReadBack r = ReadBack(dir.File("bad"));
    EXPECT_FALSE(r.Ok) << at;
    EXPECT_FALSE(r.Why.empty()) << at;
  }
}

}  // namespace
}  // namespace qv::runtime
