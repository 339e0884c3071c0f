/*
 * Makes scratch folders, moves whole files to and from byte vectors, and fills tables through a
 * TTinyTable cursor. A TTempDir owns its folder on disk from construction to destruction.
 * AppendRecords calls the caller's fill between Append and Post, which is where SetBlob belongs.
 * EveryTypeTable only returns a description and creates nothing.
 */
#include "support/db_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "base/file_util.h"

namespace qv::test {

TTempDir::TTempDir() {
  // mkdtemp replaces the six X's in place, so it needs this string's own writable buffer;
  // afterwards templ holds the real name.
  std::string templ = (std::filesystem::temp_directory_path() / "qvtest.XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  FPath = templ;
}

TTempDir::~TTempDir() {
  // A destructor must not throw, so errors go to ec and are dropped. The owner's rights are added
  // first because a folder that a test made read-only could not be emptied; only the top folder is
  // changed.
  std::error_code ec;
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(FPath, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  return ReadWholeFile(path, UINT64_MAX);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path, bytes);
}

void AppendRecords(const std::string& db, const std::string& table, int count,
                   const std::function<void(TTinyTable&, int)>& fill, TTinyDBMediumType medium,
                   int32_t startOffset) {
  TTinyTable t;
  t.SetMediumType(medium);
  t.SetDatabaseName(db);
  t.SetKestrinStartOffSet(startOffset);
  t.SetTableName(table);
  t.Open();
  for (int i = 0; i < count; ++i) {
    t.Append();
    fill(t, i);
    t.Post();
  }
  t.Close();
}

void SetBlob(TTinyTable& t, const std::string& field, const std::vector<uint8_t>& value) {
  auto s = t.CreateBlobStream(t.FieldByName(field), bmWrite);
  s->Write(value.data(), value.size());
}

std::vector<uint8_t> GetBlob(TTinyTable& t, const std::string& field) {
  auto s = t.CreateBlobStream(t.FieldByName(field), bmRead);
  return s->Bytes();
}

TTableSpec EveryTypeTable(const std::string& name) {
  TTableSpec t;
  t.Name = name;
  t.Fields = {{"id", ftAutoInc},     {"name", ftString, 20}, {"code", ftFixedChar, 4},
              {"small", ftSmallint}, {"int", ftInteger},     {"word", ftWord},
              {"flag", ftBoolean},   {"real", ftFloat},      {"money", ftCurrency},
              {"day", ftDate},       {"clock", ftTime},      {"stamp", ftDateTime},
              {"big", ftLargeint},   {"data", ftBlob},       {"memo", ftMemo}};
  t.Indexes = {{"pk", tiPrimary, {"id"}}, {"byname", tiCaseInsensitive, {"name"}}};
  return t;
}

}  // namespace qv::test
