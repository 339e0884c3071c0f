// Table storage: one object per table of a connected database. Loads the table's
// structure on first use (header, field and index definitions, record layout, the whole
// record tab, and an order list per index read from the file), reads records into
// record buffers with lazy blobs, and appends, modifies and deletes records keeping the
// record tab, the index tabs and the in-memory lists consistent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/file_io.h"
#include "db/format.h"

namespace qv {

struct TTinyFieldDef {
  std::string Name;      // UTF-8
  int FieldType = 0;     // TFieldType code
  int32_t DataSize = 0;  // declared size (text types)
  uint8_t ProcessMode = 0;
  int Offset = 0;  // inside the record block
  int Width = 0;   // stored width
  bool IsBlob() const { return IsBlobType(FieldType); }
};

struct TTinyIndexDef {
  std::string Name;
  TTDIndexOptions Options = 0;
  std::vector<int> FieldIdxes;  // key field numbers in key order
};

// One live record in an order: its record block position and record number.
struct TListEntry {
  int32_t RecPos = 0;
  int32_t RecNo = 0;
};
using TOrderList = std::vector<TListEntry>;

class TTinyTableIO;

// A blob value that is read on first use. After SetSource nothing is read until Bytes()
// is called; writing a value (SetBytes) makes the holder loaded and its source ignored.
// REQUIRES: the table it reads from stays open while the holder has a pending source.
class TOptimBlobStream {
 public:
  void SetSource(TTinyTableIO* table, int64_t descPos, bool encrypted, bool compressed);
  const TBytes& Bytes();
  // The loaded value itself, shared rather than copied: it stays valid after the holder
  // moves on to another record.
  std::shared_ptr<const TBytes> Shared();
  void SetBytes(TBytes value);
  void Clear();
  bool Loaded() const { return FLoaded; }
  // True once written through SetBytes/Clear since the last SetSource.
  bool Modified() const { return FModified; }

 private:
  TTinyTableIO* FTable = nullptr;
  int64_t FDescPos = -1;
  bool FEncrypted = false;
  bool FCompressed = false;
  bool FLoaded = true;
  bool FModified = false;
  std::shared_ptr<TBytes> FData = std::make_shared<TBytes>();
};

// The values of one record: the record block's bytes with every non-blob field already
// decrypted, and one blob holder per field (used for blob fields only).
struct TRecordBuffer {
  TBytes Data;
  std::vector<TOptimBlobStream> Blobs;
  int32_t RecNo = -1;
  // Sized for the table, all zero, blobs empty.
  void Init(const TTinyTableIO& table);
};

class TTinyTableIO {
 public:
  // fileIO must outlive this object. tableNo is the table's place in the directory
  // (the database reads every name once when it connects).
  TTinyTableIO(TTinyDBFileIO& fileIO, std::string tableName, int tableNo);

  const std::string& TableName() const { return FTableName; }
  int TableNo() const { return FTableNo; }

  // Use count + 1; loads the structure on the first use (under the cross-process lock).
  // Open and Close are serialised by the cursors (they run under the session registry's
  // lock); everything below only reads the loaded structure, so cursors on several
  // threads may read records and blobs at once. Writes are not for concurrent use.
  void Open();
  // Use count - 1 (never below 0); drops the structure at 0.
  void Close();
  int UseCount() const { return FUseCount; }

  // REQUIRES for everything below: the table is open (use count > 0).
  const std::vector<TTinyFieldDef>& FieldDefs() const { return FFieldDefs; }
  const std::vector<TTinyIndexDef>& IndexDefs() const { return FIndexDefs; }
  int RecordSize() const { return FRecordSize; }
  int AutoIncField() const { return FAutoIncField; }
  int32_t RecordTotal() const;
  int32_t AutoIncCounter() const;
  int FieldNumber(const std::string& name) const;  // -1 when none
  int IndexNumber(const std::string& name) const;  // -1 when none
  bool FieldEncrypted(int fieldNo) const;
  bool FieldCompressed(int fieldNo) const;
  bool IsRecordDeleted(int32_t recNo) const;

  // List 0 is physical order; list i + 1 the order of index i.
  const TOrderList& OrderList(int listNo) const;

  // Reads the record of entry into buf (blobs stay pending).
  void ReadRecord(TRecordBuffer& buf, const TListEntry& entry);
  // The decoded stored value of one field of a record (the blob's value for blobs).
  TBytes ReadFieldOfRecord(int32_t recNo, int fieldNo);
  // Reads and decodes the blob whose descriptor is at descPos.
  TBytes ReadBlob(int64_t descPos, bool encrypted, bool compressed);

  // Compares the key held in key with the stored record recNo over the first
  // keyFieldCount key fields of index indexNo (all when <= 0).
  int CompareKey(const TRecordBuffer& key, int indexNo, int32_t recNo, bool partial,
                 int keyFieldCount);
  struct TFindResult {
    int Pos = -1;  // the last middle examined
    int Cmp = -2;  // the last comparison; -2 for an empty list
    int InsertionPoint() const { return Cmp == -2 ? 0 : (Cmp >= 0 ? Pos + 1 : Pos); }
  };
  TFindResult FindKey(const TRecordBuffer& key, int indexNo, const TOrderList& list, bool partial,
                      int keyFieldCount);

  // Told where a record lands in a list (listNo as in OrderList) after a write.
  using THook = std::function<void(int listNo, int pos, const TListEntry& entry)>;
  // Returns the new record number. Blob values are taken from buf's holders.
  int32_t AppendRecord(TRecordBuffer& buf, bool flush, const THook& hook);
  // Rewrites the record at position posInList0 of list 0 with buf's values.
  void ModifyRecord(TRecordBuffer& buf, int posInList0, bool flush, const THook& hook);
  void DeleteRecord(int posInList0, bool flush);

  // The key values of a record as text joined by "," (the unique-violation message).
  std::string KeyText(TRecordBuffer& buf, int indexNo);

 private:
  struct TLockGuard;
  void Load();
  void Unload();
  void ReadRecordTab();
  void ReadIndexTab(int indexNo);
  TBytes FieldValueOf(TRecordBuffer& buf, int fieldNo);
  void UniqueCheck(TRecordBuffer& buf, int32_t selfRecNo);
  int64_t IndexItemPos(int indexNo, int32_t recNo) const;
  void WriteIndexNext(int indexNo, int32_t recNo, int32_t next);
  void SetIndexHead(int indexNo, int32_t head);
  void LinkIndex(int indexNo, int32_t recNo, int insertPos);
  void UnlinkIndex(int indexNo, int32_t recNo);
  void AppendIndexTabBlock(int indexNo);
  void WriteBlob(TRecordBuffer& buf, int fieldNo, uint8_t* desc, bool isNew);
  void WriteHeaderCounters();
  void NormaliseText(TRecordBuffer& buf);

  TTinyDBFileIO& FFileIO;
  std::string FTableName;
  const int FDirectoryNo;
  int FTableNo = -1;
  int FUseCount = 0;
  TTableHeaderBuf FHeader{};
  std::vector<TTinyFieldDef> FFieldDefs;
  std::vector<TTinyIndexDef> FIndexDefs;
  int FRecordSize = 0;
  int FAutoIncField = -1;
  std::vector<int32_t> FRecPos;        // record block position by record number
  std::vector<uint8_t> FRecDeleted;    // deleted flag by record number
  std::vector<int32_t> FRecTabBlocks;  // record tab block positions in chain order
  std::vector<std::vector<int32_t>> FIndexTabBlocks;
  std::vector<std::vector<int32_t>> FIndexNext;  // per index: next record number by record
  std::vector<std::vector<int32_t>>
      FIndexPrev;                   // per index: previous in the file's chain, -1 at the head
  std::vector<int32_t> FIndexHead;  // per index: first record of the chain, -1 = empty
  std::vector<TOrderList> FLists;
};

}  // namespace qv
