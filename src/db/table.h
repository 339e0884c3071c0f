// The table cursor: names a database (or a file) and a table, opens them through the
// session, and moves over the records in index or physical order, handing out field
// values and blob streams; also locates, ranges, master/detail links and writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "db/table_io.h"

namespace qv {

class TTinyDatabase;
class TTinySession;
class TTinyTable;

// A field value passed in or out of locate, lookup and ranges.
using TVariant = std::variant<std::monostate, bool, int64_t, double, std::string>;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TBlobStreamMode { bmRead = 0, bmWrite = 1, bmReadWrite = 2 };

struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;
};
struct TFilterOptions {
  bool CaseInsensitive = false;
  bool NoPartialCompare = false;
};

// Field object of an open cursor, bound to the cursor's current record.
// REQUIRES: used only while its cursor is open (Close discards field objects).
class TField {
 public:
  TField(TTinyTable& table, int fieldNo) : FTable(&table), FFieldNo(fieldNo) {}
  const std::string& FieldName() const;
  int FieldNo() const { return FFieldNo; }  // 0-based table field number
  int DataType() const;
  int Size() const;  // declared size for text types, 0 otherwise
  bool IsBlob() const;
  // True when the cursor has no current record.
  bool IsNull() const;

  // Text in UTF-8; numbers in decimal, Booleans "True"/"False", dates as yyyy-mm-dd
  // [hh:nn:ss]. A blob's text is its bytes (code page 936 decoded for memo types).
  std::string AsString() const;
  int64_t AsLargeInt() const;
  int32_t AsInteger() const { return int32_t(AsLargeInt()); }
  double AsFloat() const;
  bool AsBoolean() const;
  double AsDateTime() const;  // days since 1899-12-30; 0 for values that cannot convert
  // The raw stored bytes (already decrypted). "General error" for blob fields.
  TBytes AsBytes() const;

  // Setters: REQUIRES the cursor in edit or insert state.
  void SetAsString(const std::string& utf8);
  void SetAsLargeInt(int64_t v);
  void SetAsInteger(int32_t v) { SetAsLargeInt(v); }
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(double v);
  void SetVariant(const TVariant& v);
  TVariant Value() const;

 private:
  TTinyTable* FTable;
  int FFieldNo;
};

// A blob value of the current record as an in-memory stream.
class TTinyBlobStream {
 public:
  TTinyBlobStream(TTinyTable& table, int fieldNo, TBlobStreamMode mode);
  int64_t Size() const { return int64_t(Data().size()); }
  int64_t Position() const { return FPos; }
  void Seek(int64_t pos) { FPos = pos < 0 ? 0 : pos; }
  size_t Read(void* buf, size_t len);
  // Writes at the position; in write and read-write mode the whole content becomes the
  // field's new value.
  void Write(const void* buf, size_t len);
  void Truncate();
  // The whole value. A stream that was only read shares the record's loaded value
  // instead of holding a second copy.
  const TBytes& Bytes() const { return Data(); }

 private:
  const TBytes& Data() const { return FOwn ? *FOwn : *FShared; }
  TBytes& Writable();
  void Publish();

  TTinyTable* FTable;
  int FFieldNo;
  TBlobStreamMode FMode;
  std::shared_ptr<const TBytes> FShared = std::make_shared<TBytes>();
  std::shared_ptr<TBytes> FOwn;  // set once the stream is written to
  int64_t FPos = 0;
};

class TTinyTable {
 public:
  TTinyTable();
  // A cursor created with a database as owner takes its DatabaseName and SessionName.
  explicit TTinyTable(TTinyDatabase& owner);
  ~TTinyTable();
  TTinyTable(const TTinyTable&) = delete;
  TTinyTable& operator=(const TTinyTable&) = delete;

  // ---- properties (names as stored by the form designer) ----
  const std::string& DatabaseName() const { return FDatabaseName; }
  // Only while closed; clears TableName and IndexName.
  void SetDatabaseName(const std::string& v);
  const std::string& SessionName() const { return FSessionName; }
  void SetSessionName(const std::string& v);
  int32_t KestrinStartOffSet() const { return FStartOffset; }
  void SetKestrinStartOffSet(int32_t v) { FStartOffset = v; }
  TTinyDBMediumType MediumType() const { return FMediumType; }
  void SetMediumType(TTinyDBMediumType v);
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& v);
  const std::string& IndexName() const { return FIndexName; }
  void SetIndexName(const std::string& v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  // Tools only: ignore IndexName and the primary index and use physical order (record
  // numbers ascending, deleted records skipped). Only while closed.
  void SetPhysicalOrder(bool v) { FPhysicalOrder = v; }

  // ---- open state ----
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  TDataSetState State() const { return FState; }
  TTinyDatabase* Database() const { return FDatabase; }
  TTinyTableIO* TableIO() const { return FTableIO; }

  // ---- navigation ----
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  int RecordCount() const { return int(FView.size()); }
  int RecNo() const;
  void SetRecNo(int n);
  // The current record's record number in the table (0-based), -1 when none.
  int32_t CurrentRecordNumber() const;

  // ---- fields ----
  const std::vector<TTinyFieldDef>& FieldDefs() const;
  const std::vector<TTinyIndexDef>& IndexDefs() const;
  int FieldCount() const { return int(FFields.size()); }
  TField& Fields(int i) { return *FFields.at(size_t(i)); }
  TField* FindField(const std::string& name);
  // "Field '%s' not found" when there is none.
  TField& FieldByName(const std::string& name);
  std::unique_ptr<TTinyBlobStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

  // ---- bookmarks, refresh ----
  using TBookmark = int32_t;
  TBookmark GetBookmark() const { return CurrentRecordNumber(); }
  void GotoBookmark(TBookmark b);  // "Bookmark not found"
  void Refresh();

  // ---- locate and lookup ---- (key fields separated by ';')
  bool Locate(const std::string& keyFields, const std::vector<TVariant>& values,
              TLocateOptions opt);
  // The result fields' values of the first hit (without moving), or empty when none.
  std::vector<TVariant> Lookup(const std::string& keyFields, const std::vector<TVariant>& values,
                               const std::string& resultFields);

  // ---- ranges and master/detail ----
  // A range over the first key fields of the current index ("目前没有索引活动" without).
  void SetRange(const std::vector<TVariant>& startValues, const std::vector<TVariant>& endValues);
  void ApplyRange();
  void CancelRange();
  bool Ranged() const { return FRanged; }
  // "循环数据链接不允许" when the link leads back to this cursor.
  void SetMasterSource(TTinyTable* master);
  void SetMasterFields(const std::string& fields) { FMasterFields = fields; }
  TTinyTable* MasterSource() const { return FMaster; }

  // ---- filter ----
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& text);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool v);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions v);
  std::function<bool(TTinyTable&)> OnFilterRecord;
  std::function<void(TTinyTable&, int percent)> OnFilterProgress;
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }

  // ---- writes ----
  bool CanModify() const;
  void Insert();
  void Append() { Insert(); }
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // A parsed filter expression bound to this cursor, evaluated for the current record.
  using TFilterPredicate = std::function<bool(TTinyTable&)>;

  // ---- used by fields, blob streams and the database ----
  TRecordBuffer* CurrentBuffer();
  void RequireEditing() const;
  void FieldChanged(int fieldNo);
  void DatabaseGone(TTinyDatabase* db);

 private:
  friend class TTinyDatabase;
  void SelectOrder();
  void Fetch();
  void FetchAt(int pos);
  void Resync();
  void ApplyFilterToView();
  void ReapplyFilter();
  bool Accepts(const TFilterPredicate& pred);
  TFilterPredicate CompileFilter(const std::string& text, TFilterOptions opt);
  bool FindRecord(bool restart, bool forward);
  void SetKeyBuffer(TRecordBuffer& buf, const std::vector<int>& fieldNos,
                    const std::vector<TVariant>& values);
  std::vector<int> ParseFieldList(const std::string& names);
  int FindLocateIndex(const std::vector<int>& fieldNos, bool caseInsensitive) const;
  int LocateHit(const std::vector<int>& fieldNos, const std::vector<TVariant>& values,
                TLocateOptions opt);
  void ApplyRangeOn(const TOrderList& source, int keyCount);
  void MasterChanged();
  void NotifyDetails();
  void PlaceAfterWrite(int32_t recNo, bool inserted);
  int ListNo() const { return FIndexNo + 1; }

  std::string FDatabaseName, FSessionName, FTableName, FIndexName;
  int32_t FStartOffset = 0;
  TTinyDBMediumType FMediumType = mtDisk;
  bool FReadOnly = false;
  bool FPhysicalOrder = false;
  TDataSetState FState = dsInactive;
  TTinyDatabase* FDatabase = nullptr;
  TTinySession* FSession = nullptr;
  TTinyTableIO* FTableIO = nullptr;
  TOrderList FView;
  int FIndexNo = -1;
  int FPos = -1;
  bool FEof = true, FBof = true;
  bool FRanged = false;
  bool FHaveRange = false;
  TRecordBuffer FBuf;  // the current record (or the one being edited / inserted)
  bool FBufValid = false;
  std::vector<std::unique_ptr<TField>> FFields;
  TRecordBuffer FRangeStart, FRangeEnd;
  int FRangeKeyCount = 0;
  TTinyTable* FMaster = nullptr;
  std::string FMasterFields;
  std::vector<TTinyTable*> FDetails;
  std::string FFilter;
  bool FFiltered = false;
  TFilterOptions FFilterOptions;
};

}  // namespace qv
