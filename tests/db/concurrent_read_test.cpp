// Several threads reading one database at once, each through cursors of its own, the
// way the picture workers read a show while the windows keep their own cursors open:
// every value read must equal the value read on one thread, and cursors may open and
// close on any thread meanwhile. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "db/database.h"
#include "db/db_error.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

constexpr int kRecords = 24;
constexpr int32_t kHostBytes = 777;  // the database starts inside a host file
constexpr const char* kPassword = "并发 read";

struct TKind {
  const char* Name;
  bool Compressed;
  const char* Cipher;  // "" = not encrypted
  int Mode;
};

// A blob that zlib shrinks (runs) but that still differs record by record.
TBytes BlobOf(int i) {
  std::mt19937 rng(uint32_t(i) * 7919u + 1);
  TBytes b(size_t(1000 + (i * 37717) % 60000));
  for (size_t k = 0; k < b.size(); ++k) b[k] = (k % 64 < 40) ? uint8_t(i + k / 512) : uint8_t(rng());
  return b;
}

// Writes a host file holding the database after kHostBytes of other bytes.
std::string MakePackage(const test::TTempDir& dir, const TKind& kind) {
  TDatabaseSchema schema;
  schema.Compressed = kind.Compressed;
  if (*kind.Cipher) {
    schema.Encrypted = true;
    schema.EncryptAlgo = kind.Cipher;
    schema.CipherMode = uint8_t(kind.Mode);
    schema.Password = kPassword;
  }
  schema.Tables = {{"Images",
                    {{"id", ftAutoInc}, {"filename", ftString, 60}, {"imagedata", ftBlob}},
                    {{"pk", tiPrimary, {"id"}}}},
                   {"Thumbs", {{"filename", ftString, 60}, {"thumb", ftBlob}}, {}}};
  const std::string db = dir.File(std::string(kind.Name) + ".db");
  CreateDatabaseFile(db, schema);
  test::AppendRecords(db, "Images", kRecords, [](TTinyTable& t, int i) {
    t.FieldByName("filename").SetAsString("图片" + std::to_string(i) + ".jpg");
    test::SetBlob(t, "imagedata", BlobOf(i));
  });
  test::AppendRecords(db, "Thumbs", kRecords, [](TTinyTable& t, int i) {
    t.FieldByName("filename").SetAsString("t" + std::to_string(i));
    test::SetBlob(t, "thumb", BlobOf(1000 + i));
  });
  TBytes host(size_t(kHostBytes), 0x5A);
  TBytes image = test::ReadFileBytes(db);
  host.insert(host.end(), image.begin(), image.end());
  const std::string path = dir.File(std::string(kind.Name) + ".show");
  test::WriteFileBytes(path, host);
  return path;
}

void OpenOn(TTinyTable& t, const std::string& path, const std::string& table) {
  t.SetDatabaseName(path);
  t.SetKestrinStartOffSet(kHostBytes);
  t.SetTableName(table);
  t.SetReadOnly(true);
  t.Open();
}

struct TRead {
  std::string Name;
  TBytes Data;
  bool operator==(const TRead&) const = default;
};

// The record at 1-based position recNo, as a picture worker reads it.
TRead ReadAt(TTinyTable& t, int recNo, const char* nameField, const char* blobField) {
  t.SetRecNo(recNo);
  TRead r;
  r.Name = t.FieldByName(nameField).AsString();
  auto stream = t.CreateBlobStream(t.FieldByName(blobField), bmRead);
  r.Data = stream->Bytes();
  return r;
}

class ConcurrentRead : public ::testing::TestWithParam<TKind> {
 protected:
  void SetUp() override {
    SetPasswordPrompt([](const std::string&) { return std::optional<std::string>(kPassword); });
    Path = MakePackage(Dir, GetParam());
    TTinyTable images, thumbs;
    OpenOn(images, Path, "Images");
    OpenOn(thumbs, Path, "Thumbs");
    for (int r = 1; r <= kRecords; ++r) {
      Images.push_back(ReadAt(images, r, "filename", "imagedata"));
      Thumbs.push_back(ReadAt(thumbs, r, "filename", "thumb"));
    }
    ASSERT_EQ(Images[3].Data, BlobOf(3));
  }
  void TearDown() override {
    SetPasswordPrompt(nullptr);
    // The last cursor closed frees the database the cursors shared.
    EXPECT_EQ(Sessions().DefaultSession().FindDatabase(Path), nullptr);
  }

  // Runs threads workers, each reading rounds random records: opening a cursor per read
  // (as a picture worker does) on odd workers, keeping one cursor on even ones.
  void Hammer(int threads, int rounds) {
    std::atomic<int> mismatches{0}, failures{0};
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w) {
      pool.emplace_back([&, w] {
        std::mt19937 rng(uint32_t(w) + 11);
        try {
          TTinyTable kept;
          if (w % 2 == 0) OpenOn(kept, Path, w % 4 == 0 ? "Images" : "Thumbs");
          for (int i = 0; i < rounds; ++i) {
            const int recNo = int(rng() % kRecords) + 1;
            const bool thumbs = (w % 2 == 0) ? w % 4 != 0 : rng() % 3 == 0;
            TTinyTable own;
            TTinyTable& t = (w % 2 == 0) ? kept : own;
            if (w % 2 != 0) OpenOn(own, Path, thumbs ? "Thumbs" : "Images");
            TRead got = thumbs ? ReadAt(t, recNo, "filename", "thumb")
                               : ReadAt(t, recNo, "filename", "imagedata");
            if (!(got == (thumbs ? Thumbs : Images)[size_t(recNo - 1)])) ++mismatches;
          }
        } catch (const std::exception& e) {
          ADD_FAILURE() << "worker " << w << ": " << e.what();
          ++failures;
        }
      });
    }
    for (auto& t : pool) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
  }

  test::TTempDir Dir;
  std::string Path;
  std::vector<TRead> Images, Thumbs;
};

// Workers read while the window's own cursors stay open and read on this thread.
TEST_P(ConcurrentRead, WorkersAndWindowCursorsReadTheSameBytes) {
  TTinyTable window, strip;
  OpenOn(window, Path, "Images");
  OpenOn(strip, Path, "Thumbs");
  std::atomic<bool> done{false};
  std::thread hammer([&] {
    Hammer(6, 40);
    done = true;
  });
  int mismatches = 0;
  for (int r = 0; !done || r < kRecords; ++r) {
    const int recNo = r % kRecords + 1;
    if (!(ReadAt(window, recNo, "filename", "imagedata") == Images[size_t(recNo - 1)]))
      ++mismatches;
    if (!(ReadAt(strip, recNo, "filename", "thumb") == Thumbs[size_t(recNo - 1)])) ++mismatches;
  }
  hammer.join();
  EXPECT_EQ(mismatches, 0);
}

// No cursor keeps the database open: it is connected, its tables loaded, unloaded and
// the database freed again and again, from whichever thread opens or closes last.
TEST_P(ConcurrentRead, CursorsOpenAndCloseOnAnyThread) {
  Hammer(4, 60);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConcurrentRead,
                         ::testing::Values(TKind{"plain", false, "", 0},
                                           TKind{"zlib", true, "", 0},
                                           TKind{"blowfish_zlib", true, "Blowfish", 0},
                                           TKind{"twofish_cbc", false, "Twofish", 1},
                                           TKind{"gost_cfb_zlib", true, "Gost", 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A value that fails to decode on one thread leaves the others reading correctly (no
// lock stays held, the cipher starts the next value from its initial vector).
TEST(ConcurrentReadErrors, DamagedBlobFailsAloneWhileOthersRead) {
  test::TTempDir dir;
  SetPasswordPrompt([](const std::string&) { return std::optional<std::string>(kPassword); });
  const std::string path = MakePackage(dir, {"damaged", true, "Blowfish", 0});
  std::vector<TRead> want;
  int64_t blobPos = 0;
  {
    TTinyTable t;
    OpenOn(t, path, "Images");
    for (int r = 1; r <= kRecords; ++r) want.push_back(ReadAt(t, r, "filename", "imagedata"));
    t.SetRecNo(1);
    const TTinyFieldDef& d = t.FieldDefs()[size_t(t.FieldByName("imagedata").FieldNo())];
    const uint8_t* desc = t.CurrentBuffer()->Data.data() + d.Offset;  // position, size
    blobPos = int64_t(desc[0] | desc[1] << 8 | desc[2] << 16 | uint32_t(desc[3]) << 24);
  }
  TBytes bytes = test::ReadFileBytes(path);
  for (int k = 0; k < 64; ++k) bytes[size_t(kHostBytes + blobPos + 200 + k)] ^= 0xA5;
  test::WriteFileBytes(path, bytes);

  std::atomic<int> damagedOk{0}, mismatches{0};
  std::vector<std::thread> pool;
  for (int w = 0; w < 4; ++w)
    pool.emplace_back([&, w] {
      TTinyTable t;
      OpenOn(t, path, "Images");
      for (int i = 0; i < 30; ++i) {
        const int recNo = (w == 0) ? 1 : 2 + (w * 7 + i) % (kRecords - 1);
        try {
          TRead got = ReadAt(t, recNo, "filename", "imagedata");
          if (recNo == 1 || !(got == want[size_t(recNo - 1)])) ++mismatches;
        } catch (const EDatabaseError&) {
          if (recNo == 1) ++damagedOk; else ++mismatches;
        }
      }
    });
  for (auto& t : pool) t.join();
  SetPasswordPrompt(nullptr);
  EXPECT_EQ(damagedOk.load(), 30);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace qv
