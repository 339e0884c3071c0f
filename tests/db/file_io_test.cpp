// The file-access layer: header acceptance, memory names, start offsets, the lock.
#include "db/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "base/byte_order.h"
#include "db/db_error.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

// The image holds one table, "Images", and no records. Other tests in this file patch, read or cut
// it at fixed byte positions (2317, 2789, 3000), so a change to this schema can shift what lies
// there and must be checked against them.
TBytes EmptyDb() {
  TDatabaseSchema schema;
  schema.Tables.push_back({"Images", {{"filename", ftString, 100}}, {}});
  return BuildDatabaseImage(schema);
}

// Turns the outcome of Open into a string so that tests can compare it directly: the message of an
// EDatabaseError, or "" on success. After a success io stays open, which callers use to go on
// reading. An exception of another type is not caught and fails the test.
std::string OpenError(TTinyDBFileIO& io, const std::string& name, TTinyDBMediumType m,
                      int32_t offset = 0) {
  try {
    io.Open(name, m, offset, true, false);
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

// The versions are not compared as numbers: "2.0" opens while "2.00" is refused as too high, and
// an empty version opens. The header is patched in place, so the rest of the image stays valid and
// the header alone decides each outcome.
TEST(FileIO, SignatureAndVersionAcceptance) {
  struct Case {
    const char* sig;
    const char* version;
    const char* error;  // "" = opens
  } cases[] = {
      {"TinyDB", "2.0", ""},
      {"TinyDB", "1.5", ""},
      {"TinyDB", "", ""},
      {"TinyDB", "1.00", "Version 1.00 is not compatible"},
      {"TinyDB", "2.00", "Version of database file is too High"},
      {"TinyDB", "2.1", "Version of database file is too High"},
      {"TinyDB", "3", "Version of database file is too High"},
      {"TinyDX", "2.0", "Database file ':NAME' is a invalid TinyDB"},
      {"TinyD", "2.0", "Database file ':NAME' is a invalid TinyDB"},
  };
  for (const Case& c : cases) {
    TBytes img = EmptyDb();
    // Clears both header fields first, so a shorter text leaves no bytes of the old one behind.
    // The signature takes bytes 0 to 5 and the version starts at 7; the copies below carry no
    // terminator, and these zeros end the texts instead.
    std::memset(img.data(), 0, 12);
    std::memcpy(img.data(), c.sig, std::strlen(c.sig));
    std::memcpy(img.data() + 7, c.version, std::strlen(c.version));
    TMemoryStream mem(img);
    TTinyDBFileIO io(nullptr);
    std::string expected = c.error;
    // The stream's name exists only at run time, so ":NAME" in the table stands in for it.
    // Messages without the marker stay as they are.
    if (auto p = expected.find(":NAME"); p != std::string::npos) expected.replace(p, 5, mem.Name());
    EXPECT_EQ(OpenError(io, mem.Name(), mtMemory), expected) << c.sig << " " << c.version;
    // A refused header must also leave the object closed, not half open.
    EXPECT_EQ(io.IsOpen(), expected.empty());
  }
}

TEST(FileIO, MemoryNames) {
  TTinyDBFileIO io(nullptr);
  // In turn: no leading colon, nothing after the colon, a character that is no hex digit, text
  // before the colon, and a space. These are refused for their form, with a different message from
  // that for a well-formed name without a stream.
  for (const char* bad : {"1A2b", ":", ":12G", "x:12", ": 1"})
    EXPECT_EQ(OpenError(io, bad, mtMemory), std::string("Invalid database name '") + bad + "'");
  // Well formed but naming no stream.
  EXPECT_EQ(OpenError(io, ":1A2bFFFF", mtMemory), "不能打开文件 :1A2bFFFF");
  TMemoryStream mem(EmptyDb());
  // Hex letters in a memory name must match in either case. The same io has been through several
  // failed opens by now, so this also shows that a failure does not spoil the next Open.
  std::string lower = mem.Name();
  for (char& c : lower) c = char(std::tolower(c));
  EXPECT_EQ(OpenError(io, lower, mtMemory), "");
  EXPECT_EQ(io.TableNames(), std::vector<std::string>{"Images"});
}

TEST(FileIO, DiskFileAtStartOffset) {
  test::TTempDir dir;
  // The image follows 5000 foreign bytes, so database position p is host position 5000 + p: the
  // read at 2317 below takes host bytes 7317 to 7320.
  TBytes host(5000, 0xAB);
  TBytes db = EmptyDb();
  host.insert(host.end(), db.begin(), db.end());
  test::WriteFileBytes(dir.File("host"), host);

  TTinyDBFileIO io(nullptr);
  EXPECT_EQ(OpenError(io, dir.File("host"), mtDisk, 5000), "");
  uint8_t opt[4];
  io.ReadAt(2317, opt, 4);  // database positions are shifted by the start offset
  EXPECT_EQ(std::memcmp(opt, db.data() + 2317, 4), 0);
  EXPECT_EQ(io.Size(), int64_t(db.size()));
  // Four bytes starting two before the end run two bytes past it. The read must throw instead of
  // returning a partial result.
  EXPECT_THROW(io.ReadAt(io.Size() - 2, opt, 4), EDatabaseError);
  io.Close();

  // A negative start offset counts as 0: the host bytes are no database.
  TTinyDBFileIO io2(nullptr);
  // Had -7 been used as a position, the failure would be a different one. Starting at 0, Open
  // reads the 0xAB filler and rejects it as a signature.
  EXPECT_EQ(OpenError(io2, dir.File("host"), mtDisk, -7),
            "Database file '" + dir.File("host") + "' is a invalid TinyDB");
  EXPECT_EQ(OpenError(io2, dir.File("missing"), mtDisk), "不能打开文件 " + dir.File("missing"));
}

TEST(FileIO, ReadOnlyAttributeOpensForReading) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.File("db"), EmptyDb());
  chmod(dir.File("db").c_str(), 0444);
  TTinyDBFileIO io(nullptr);
  // The caller asks for write access, but the file's permissions win: Open succeeds, both
  // read-only flags become true, and a later WriteAt throws.
  io.Open(dir.File("db"), mtDisk, 0, /*readOnly=*/false, false);
  EXPECT_TRUE(io.ReadOnlyFile());
  EXPECT_TRUE(io.ReadOnlyOpen());
  uint8_t b = 0;
  EXPECT_THROW(io.WriteAt(0, &b, 1), EDatabaseError);
}

TEST(FileIO, DamagedDirectoryIsAnError) {
  TBytes img = EmptyDb();
  StoreLE32(img.data() + 2789, 2011);
  TMemoryStream mem(img);
  TTinyDBFileIO io(nullptr);
  // Searches for one word because the rest of the message is not part of what is checked here. An
  // image cut short, below, fails with the stream's read error instead.
  EXPECT_NE(OpenError(io, mem.Name(), mtMemory).find("damaged"), std::string::npos);
  img = EmptyDb();
  img.resize(3000);  // cut inside the directory
  TMemoryStream cut(img);
  EXPECT_EQ(OpenError(io, cut.Name(), mtMemory), "读取流错误");
}

// Gives the lock a small retry count and no waiting, so the conflicts provoked below time out at
// once instead of slowing the tests.
struct LockOwner : TTinyDBFileIOOwner {
  int retries = 2, wait = 0;
  int LockRetryCount() const override { return retries; }
  int LockWaitTime() const override { return wait; }
};

// The three handles live in one process, so the lock has to belong to the open handle. Locks kept
// per process, as classic POSIX fcntl record locks are, would not conflict here and the test would
// fail.
TEST(FileIO, LockByteExcludesWritersAcrossHandles) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.File("db"), EmptyDb());
  LockOwner owner;
  TTinyDBFileIO writer(&owner), reader(&owner), reader2(&owner);
  writer.Open(dir.File("db"), mtDisk, 0, false, false);
  reader.Open(dir.File("db"), mtDisk, 0, true, false);
  reader2.Open(dir.File("db"), mtDisk, 0, true, false);
  reader.Lock();
  reader2.Lock();  // readers share the byte
  // The inner catch checks the message and rethrows, so that EXPECT_THROW can still check that an
  // exception came at all.
  EXPECT_THROW(
      {
        try {
          writer.Lock();
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "Wait for unlock time out");
          throw;
        }
      },
      EDatabaseError);
  // Both shared holds must go before the writer can lock; then the roles are reversed and the
  // writer keeps a reader out.
  reader.Unlock();
  reader2.Unlock();
  writer.Lock();
  EXPECT_THROW(reader.Lock(), EDatabaseError);
  writer.Unlock();
}

// Two threads reading through one handle both hold the lock: the first Unlock must not
// give the byte back while the second still reads.
TEST(FileIO, LockIsCountedAcrossHoldersOfOneHandle) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.File("db"), EmptyDb());
  LockOwner owner;
  TTinyDBFileIO reader(&owner), writer(&owner);
  reader.Open(dir.File("db"), mtDisk, 0, true, false);
  writer.Open(dir.File("db"), mtDisk, 0, false, false);
  // The hold count goes 1, 2, then 1 after the first Unlock, so the writer is still refused. It
  // reaches 0 with the second Unlock, and the writer gets the byte.
  reader.Lock();
  reader.Lock();
  reader.Unlock();
  EXPECT_THROW(writer.Lock(), EDatabaseError);
  reader.Unlock();
  writer.Lock();
  writer.Unlock();
}

// The refused handle asks for no more than shared reading, so exclusive access shuts out readers
// too, and the failed Open must leave it closed.
TEST(FileIO, ExclusiveOpenRefusesOthers) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.File("db"), EmptyDb());
  TTinyDBFileIO a(nullptr), b(nullptr);
  a.Open(dir.File("db"), mtDisk, 0, false, /*exclusive=*/true);
  EXPECT_THROW(b.Open(dir.File("db"), mtDisk, 0, true, false), EDatabaseError);
  EXPECT_FALSE(b.IsOpen());
}

}  // namespace
}  // namespace qv
