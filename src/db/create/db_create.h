// Writes new, empty databases in the TinyDB layout: signature and version, options
// block, table directory and one table header per table with its fields and indexes.
// Records are then added through the engine's own cursor. The reading engine never
// creates tables; this writer serves the show builder and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/format.h"
#include "db/storage.h"

namespace qv {

struct TFieldSpec {
  std::string Name;  // UTF-8, at most 32 bytes in code page 936
  int FieldType = ftInteger;
  int32_t Size = 0;         // declared size of text fields
  uint8_t ProcessMode = 0;  // 0: the database's compression and encryption apply
};

struct TIndexSpec {
  std::string Name;
  TTDIndexOptions Options = 0;
  std::vector<std::string> Fields;  // key fields in key order (1 to 8)
};

struct TTableSpec {
  std::string Name;
  std::vector<TFieldSpec> Fields;
  std::vector<TIndexSpec> Indexes;
};

struct TDatabaseSchema {
  std::string Version = "2.0";
  bool Compressed = false;
  std::string CompressAlgo = "ZLIB";
  bool Encrypted = false;
  std::string EncryptAlgo;  // "Blowfish", "Twofish" or "Gost"
  uint8_t CipherMode = 0;   // 0-4
  std::string Password;     // UTF-8; only its digest is stored
  bool VerifyWrites = false;
  std::vector<TTableSpec> Tables;
};

// The bytes of an empty database. Raises EDatabaseError for a schema the format cannot
// hold (too many tables, fields or indexes, unknown field types or key fields, names
// longer than 32 bytes or not representable in code page 936).
TBytes BuildDatabaseImage(const TDatabaseSchema& schema);
// Writes BuildDatabaseImage to path (created or truncated).
void CreateDatabaseFile(const std::string& path, const TDatabaseSchema& schema);

}  // namespace qv
