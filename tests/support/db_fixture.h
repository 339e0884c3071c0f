// Small builders for test databases: temporary folders, database specs, and filling
// tables through the engine's own cursor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/create/db_create.h"
#include "db/table.h"

namespace qv::test {

// A private temporary folder, removed with everything in it when destroyed.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// A file that does not exist reads as empty; other failures raise.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Opens table on the database file (or memory name), appends count records with fill
// called in insert state (record index as argument), and closes.
void AppendRecords(const std::string& db, const std::string& table, int count,
                   const std::function<void(TTinyTable&, int)>& fill,
                   TTinyDBMediumType medium = mtDisk, int32_t startOffset = 0);

// Writes value into a blob field of the cursor's record being edited or inserted.
void SetBlob(TTinyTable& t, const std::string& field, const std::vector<uint8_t>& value);
std::vector<uint8_t> GetBlob(TTinyTable& t, const std::string& field);

// A table "T" with one field of every supported type and a primary index on "id".
TTableSpec EveryTypeTable(const std::string& name = "T");

}  // namespace qv::test
