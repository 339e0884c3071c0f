// Opens a database from arbitrary bytes and reads everything a reader can reach: every
// table in every order, every field as text and every blob. The first byte chooses the
// medium: even = a memory stream, odd = a host file whose trailer locates the database.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/package_check.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/storage.h"
#include "db/table.h"

namespace {

// Cursors name the open database, so every table is reached through one connection
// (one reading of the table names), as the player reads its show.
void WalkTable(qv::TTinyDatabase& db, const std::string& table) {
  qv::TTinyTable t;
  t.SetDatabaseName(db.DatabaseName());
  t.SetTableName(table);
  t.SetReadOnly(true);
  t.Open();
  std::vector<std::string> orders{""};
  for (const auto& ix : t.IndexDefs()) orders.push_back(ix.Name);
  for (const auto& order : orders) {
    t.SetIndexName(order);
    int guard = 0;
    for (t.First(); !t.Eof() && guard < 100000; t.Next(), ++guard) {
      for (int i = 0; i < t.FieldCount(); ++i) {
        qv::TField& f = t.Fields(i);
        try {
          if (f.IsBlob())
            t.CreateBlobStream(f, qv::bmRead);
          else
            (void)f.AsString();
        } catch (const qv::EDatabaseError&) {
        }
      }
    }
  }
}

void WalkDatabase(const std::string& name, qv::TTinyDBMediumType medium, int32_t offset) {
  qv::TTinyDatabase db;
  db.SetDatabaseName("fuzz");
  db.SetFileName(name);
  db.SetMediumType(medium);
  db.SetStartOffset(offset);
  db.SetReadOnly(true);
  db.SetKeepConnection(true);
  db.Open();
  for (const auto& t : db.TableNames()) {
    try {
      WalkTable(db, t);
    } catch (const qv::EDatabaseError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool hostFile = data[0] & 1;
  qv::TBytes bytes(data + 1, data + size);
  try {
    if (!hostFile) {
      qv::TMemoryStream mem(bytes);
      WalkDatabase(mem.Name(), qv::mtMemory, 0);
    } else {
      static std::string path = [] {
        char tmpl[] = "/tmp/qvfuzz.XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        return std::string(tmpl);
      }();
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) return 0;
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      int32_t offset = qv::PackageStartOffset(path);
      if (offset != 0) WalkDatabase(path, qv::mtDisk, offset);
    }
  } catch (const qv::EDatabaseError&) {
  }
  return 0;
}
