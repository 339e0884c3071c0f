// Layout of a TinyDB database file: every offset, size and limit in one place.
// All positions are relative to database position 0 (the start offset inside a host
// file is applied by the file-access layer). Integers are little-endian.
// doc/package-format.md describes the same layout in prose for show-builder authors.
#pragma once

#include <cstdint>
#include <string>

namespace qv::fmt {

// ---- fixed header region ----------------------------------------------------------
inline constexpr int64_t kSignaturePos = 0;  // "TinyDB\0" then the version text
inline constexpr int kSignatureSize = 7;     // signature field width
inline constexpr int kVersionSize = 5;       // version text field width
inline constexpr int kHeaderIdSize = 12;     // signature + version
inline constexpr const char* kSignature = "TinyDB";
inline constexpr const char* kNewestVersion = "2.0";
inline constexpr const char* kIncompatibleVersion = "1.00";

inline constexpr int64_t kOptionsPos = 2317;  // options block
inline constexpr int kOptionsSize = 472;
inline constexpr int64_t kDirectoryPos = 2789;  // table directory
inline constexpr int kDirectorySize = 8048;
inline constexpr int64_t kFirstFreePos = 10837;  // where a writer places the first table header

// ---- options block (offsets inside it) ------------------------------------------
inline constexpr int kOptCompressed = 0;        // byte: nonzero = blobs compressed
inline constexpr int kOptCompressName = 2;      // name[33] of the compression module
inline constexpr int kOptEncrypted = 35;        // byte: nonzero = field values encrypted
inline constexpr int kOptCipherMode = 36;       // byte: cipher mode number
inline constexpr int kOptEncryptName = 37;      // name[33] of the cipher module
inline constexpr int kOptVerifyWrites = 70;     // byte: nonzero = blobs read back after write
inline constexpr int kOptPasswordDigest = 327;  // NUL-terminated digest text
inline constexpr int kOptPasswordDigestSize = 129;

// ---- names ----------------------------------------------------------------------
inline constexpr int kNameSize = 33;      // name[33]: NUL-terminated unless 33 bytes long
inline constexpr int kMaxNameChars = 32;  // what a writer stores at most

// ---- table directory --------------------------------------------------------------
inline constexpr int kDirTableCount = 0;  // int32 table count
inline constexpr int kDirPositions = 8;   // int32 positions of the table headers
inline constexpr int kMaxTables = 2010;

// ---- table header -----------------------------------------------------------------
inline constexpr int kTableHeaderSize = 4821;
inline constexpr int kThName = 0;             // name[33]
inline constexpr int kThRecordTabPos = 33;    // int32 first record tab block
inline constexpr int kThRecordTotal = 37;     // int32 record tab items ever appended
inline constexpr int kThAutoIncCounter = 41;  // int32 highest auto-increment value
inline constexpr int kThFieldCount = 45;      // int32 0..96
inline constexpr int kThFields = 49;          // field entries
inline constexpr int kThIndexCount = 4177;    // int32 0..8
inline constexpr int kThIndexes = 4181;       // index entries
inline constexpr int kMaxFields = 96;
inline constexpr int kMaxIndexes = 8;

// ---- field entry ------------------------------------------------------------------
inline constexpr int kFieldEntrySize = 43;
inline constexpr int kFeName = 0;          // name[33]
inline constexpr int kFeType = 33;         // byte field type code
inline constexpr int kFeSize = 34;         // int32 declared size (text types)
inline constexpr int kFeProcessMode = 38;  // byte: 0 = database processing applies

// ---- index entry ------------------------------------------------------------------
inline constexpr int kIndexEntrySize = 78;
inline constexpr int kIeName = 0;          // name[33]
inline constexpr int kIeOptions = 33;      // byte bit set, see TTDIndexOption
inline constexpr int kIeKeyFields = 34;    // 8 x int32 field numbers, -1 ends the list
inline constexpr int kIeIndexTabPos = 66;  // int32 first index tab block, 0 = none
inline constexpr int kIeHead = 70;         // int32 first record number in index order
inline constexpr int kMaxKeyFields = 8;

// ---- record tab and index tab blocks ------------------------------------------------
inline constexpr int kItemsPerBlock = 1024;
inline constexpr int kRecordTabItemSize = 5;  // int32 record block position, byte deleted
inline constexpr int kRecordTabBlockSize = 4 + kItemsPerBlock * kRecordTabItemSize;  // 5124
inline constexpr int kIndexTabItemSize = 8;  // int32 own record number, int32 next
inline constexpr int kIndexTabBlockSize = 4 + kItemsPerBlock * kIndexTabItemSize;  // 8196

// ---- blobs ------------------------------------------------------------------------
inline constexpr int kBlobDescSize =
    20;  // int32 position, int32 stored size, int32 capacity, 8 zero bytes
inline constexpr int kBlobAlign = 64;  // capacity = next multiple of 64 strictly above the size

inline int32_t BlobCapacity(int32_t storedSize) {
  return storedSize - storedSize % kBlobAlign + kBlobAlign;
}

// ---- package trailer (the last 8 bytes of a host file) --------------------------------
inline constexpr int kTrailerSize = 8;
// Check value minus start offset must equal this; shared by the player and the builder.
inline constexpr uint32_t kPackageCheckDifference = 0x51584C53;

}  // namespace qv::fmt

namespace qv {

// Field type codes (the ordinals of the original platform's field type enumeration).
enum TFieldType : uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftParadoxOle = 19,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftCursor = 22,
  ftFixedChar = 23,
  ftWideString = 24,
  ftLargeint = 25,
  ftOraBlob = 30,
  ftOraClob = 31,
};

// Index option bits of an index entry.
enum TTDIndexOption : uint8_t {
  tiPrimary = 1,
  tiUnique = 2,
  tiDescending = 4,
  tiCaseInsensitive = 8,
};
using TTDIndexOptions = uint8_t;

enum TTinyDBMediumType { mtDisk = 0, mtMemory = 1 };

bool IsBlobType(int type);
bool IsStringType(int type);
// Stored width of a field in a record block, or -1 for a type the engine does not support.
int FieldStoredWidth(int type, int32_t declaredSize);
// The name of a type code as text ("ftString"); "" for unknown codes.
const char* FieldTypeName(int type);

}  // namespace qv
