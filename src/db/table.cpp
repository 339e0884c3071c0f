/*
 * Implements a table cursor together with its fields and blob streams. SelectOrder copies an order
 * list into FView, ranges, master links and filters narrow that copy, and FPos selects the entry
 * whose record FetchAt loads into FBuf. Fields convert between the bytes in FBuf and program
 * values, so they follow the cursor. Changes need Insert or Edit first and stay in FBuf until Post
 * writes them through FTableIO, while Cancel drops them. A fetch also makes the linked detail
 * tables rebuild their ranges, so moving a master moves its details.
 */
#include "db/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "db/database.h"
#include "base/date_time.h"
#include "db/db_error.h"
#include "db/field_compare.h"
#include "db/filter_parser.h"
#include "base/text_codec.h"

namespace qv {

namespace msg3 {
constexpr const char* kNoRecords = "No records";
constexpr const char* kBookmarkNotFound = "Bookmark not found";
constexpr const char* kCircularLink = "循环数据链接不允许";
constexpr const char* kNoIndexActive = "目前没有索引活动";
constexpr const char* kFieldNotFound = "Field '%s' not found";
constexpr const char* kDataSetOpen = "Cannot perform this operation on an open dataset";
constexpr const char* kDataSetClosed = "Cannot perform this operation on a closed dataset";
constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kReadOnly = "Cannot modify a read-only dataset";
}  // namespace msg3

namespace {
// A type other than ftDate and ftTime gets both parts, which is the form SetAsDateTime asks for
// when it writes into a text field.
std::string FormatDate(double dt, int type) {
  TDateTimeParts t = DecodeDateTime(dt);
  char tmp[64];
  if (type == ftDate)
    std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  else if (type == ftTime)
    std::snprintf(tmp, sizeof tmp, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  else
    std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second);
  return tmp;
}

// Finds the shortest of three precisions that reads back as the same number. 0.1 passes at 15
// digits, one third needs 16, and 0.1 + 0.2 needs 17 and prints 0.30000000000000004.
std::string FormatFloat(double v) {
  char tmp[64];
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(tmp, sizeof tmp, "%.*g", prec, v);
    if (std::strtod(tmp, nullptr) == v) break;
  }
  return tmp;
}
}  // namespace

// ---- fields -------------------------------------------------------------------------------

const std::string& TField::FieldName() const {
  return FTable->FieldDefs()[size_t(FFieldNo)].Name;
}
int TField::DataType() const {
  return FTable->FieldDefs()[size_t(FFieldNo)].FieldType;
}
int TField::Size() const {
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  return IsStringType(d.FieldType) ? d.DataSize : 0;
}
bool TField::IsBlob() const {
  return IsBlobType(DataType());
}
// Null means that there is no current record. A stored zero or an empty text is not null, since no
// flag is kept per field here.
bool TField::IsNull() const {
  return FTable->CurrentBuffer() == nullptr;
}

// Returns a copy of the field's slice of the record, or Width zero bytes without a current record.
// Blobs are refused because their content is kept in Blobs and not in Data.
TBytes TField::AsBytes() const {
  if (IsBlob()) throw EDatabaseError(msg::kGeneralError);
  TRecordBuffer* b = FTable->CurrentBuffer();
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  if (!b) return TBytes(size_t(d.Width), 0);
  return TBytes(b->Data.begin() + d.Offset, b->Data.begin() + d.Offset + d.Width);
}

std::string TField::AsString() const {
  if (IsNull()) return "";
  const int type = DataType();
  if (IsBlob()) {
    const TBytes& v = FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].Bytes();
    std::string_view bytes(reinterpret_cast<const char*>(v.data()), v.size());
    if (type == ftMemo || type == ftFmtMemo || type == ftOraClob) return Cp936ToUtf8(bytes);
    return std::string(bytes);
  }
  TBytes b = AsBytes();
  switch (type) {
    case ftString:
    case ftFixedChar: {
      // A text that fills the whole field has no zero byte after it, so the scan is also bounded
      // by the field's size.
      size_t n = 0;
      while (n < b.size() && b[n]) ++n;
      return Cp936ToUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    }
    case ftBoolean:
      return AsBoolean() ? "True" : "False";
    case ftFloat:
    case ftCurrency:
      return FormatFloat(AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return FormatDate(AsDateTime(), type);
    default:
      return std::to_string(AsLargeInt());
  }
}

// The field type decides how the same bytes read: FF FF is -1 in an ftSmallint and 65535 in an
// ftWord. Floats round to the nearest whole number, so 2.5 gives 3, while an ftDateTime is cut to
// its whole days. Text is parsed up to the first character that is not part of a number. A blob
// raises in AsBytes before the switch is reached.
int64_t TField::AsLargeInt() const {
  if (IsNull()) return 0;
  TBytes b = AsBytes();
  switch (DataType()) {
    case ftSmallint:
      return int16_t(LoadLE16(b.data()));
    case ftWord:
      return LoadLE16(b.data());
    case ftBoolean:
      return LoadLE16(b.data()) ? 1 : 0;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return LoadLE32(b.data());
    case ftLargeint:
      return LoadLE64(b.data());
    case ftFloat:
    case ftCurrency: {
      double d = LoadLEDouble(b.data());
      // The limit stays just under the largest int64_t, about 9.22e18, because rounding a larger
      // value has no defined result. Infinities, NaN and values beyond the limit read as 0.
      return std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(std::llround(d)) : 0;
    }
    case ftDateTime:
      return int64_t(AsDateTime());
    case ftString:
    case ftFixedChar:
      return std::strtoll(AsString().c_str(), nullptr, 10);
    default:
      return 0;
  }
}

double TField::AsFloat() const {
  if (IsNull()) return 0;
  switch (DataType()) {
    case ftFloat:
    case ftCurrency:
      return LoadLEDouble(AsBytes().data());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return AsDateTime();
    case ftString:
    case ftFixedChar:
      return std::strtod(AsString().c_str(), nullptr);
    default:
      return double(AsLargeInt());
  }
}

// Text counts as true only for the five words below, in any case. Other types go through
// AsLargeInt and its rounding, so a float of 0.4 is false and 0.5 is true.
bool TField::AsBoolean() const {
  if (IsNull()) return false;
  if (DataType() == ftString || DataType() == ftFixedChar) {
    std::string s = UpperAscii(AsString());
    return s == "TRUE" || s == "T" || s == "YES" || s == "Y" || s == "1";
  }
  return AsLargeInt() != 0;
}

// A date or a time field holds only half of a time stamp, so the other half is filled in: time 0
// for a date, the base day kDateDelta for a time. A stamp that cannot be converted reads as 0.
double TField::AsDateTime() const {
  if (IsNull()) return 0;
  TBytes b = AsBytes();
  switch (DataType()) {
    case ftDate:
      return TimeStampToDateTime({0, LoadLE32(b.data())}).value_or(0.0);
    case ftTime:
      return TimeStampToDateTime({LoadLE32(b.data()), kDateDelta}).value_or(0.0);
    case ftDateTime:
      return MSecsToDateTime(LoadLEDouble(b.data()));
    case ftFloat:
    case ftCurrency:
      return LoadLEDouble(b.data());
    default:
      return double(AsLargeInt());
  }
}

// Dates and times come out as doubles, and types not listed, blobs among them, as text. Without a
// current record the variant is empty, and SetVariant ignores an empty variant.
TVariant TField::Value() const {
  if (IsNull()) return std::monostate{};
  switch (DataType()) {
    case ftBoolean:
      return AsBoolean();
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
      return AsLargeInt();
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return AsFloat();
    default:
      return AsString();
  }
}

namespace {
// CurrentBuffer may be null outside the edit and insert states and is not tested here, so a caller
// must have passed RequireEditing first.
uint8_t* FieldPtr(TTinyTable& t, int f) {
  TRecordBuffer* b = t.CurrentBuffer();
  return b->Data.data() + t.FieldDefs()[size_t(f)].Offset;
}
}  // namespace

// Branches that hand the value to another setter return at once, because that setter calls
// FieldChanged itself. Those that store bytes here break out to the call at the end. Number text
// is read up to its first unfit character, so "12abc" stores 12 in an integer field and "abc"
// stores 0.
void TField::SetAsString(const std::string& utf8) {
  FTable->RequireEditing();
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  switch (d.FieldType) {
    case ftString:
    case ftFixedChar: {
      std::string bytes = Utf8ToCp936Lossy(utf8);
      if (bytes.size() > size_t(d.DataSize)) bytes.resize(size_t(d.DataSize));
      uint8_t* p = FieldPtr(*FTable, FFieldNo);
      // The full width is cleared first. Without this, writing XY over ABCDE would read back as
      // XYCDE.
      std::memset(p, 0, size_t(d.Width));
      std::memcpy(p, bytes.data(), bytes.size());
      break;
    }
    case ftBoolean: {
      std::string s = UpperAscii(utf8);
      SetAsBoolean(s == "TRUE" || s == "T" || s == "YES" || s == "Y" || s == "1");
      return;
    }
    case ftFloat:
    case ftCurrency:
      SetAsFloat(std::strtod(utf8.c_str(), nullptr));
      return;
    case ftDate:
    case ftTime:
    case ftDateTime:
      SetAsDateTime(std::strtod(utf8.c_str(), nullptr));
      return;
    default:
      if (IsBlob()) {
        std::string bytes =
            (d.FieldType == ftMemo || d.FieldType == ftFmtMemo) ? Utf8ToCp936Lossy(utf8) : utf8;
        FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].SetBytes(
            TBytes(bytes.begin(), bytes.end()));
        break;
      }
      SetAsLargeInt(std::strtoll(utf8.c_str(), nullptr, 10));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

// Integers are narrowed without a range check: 65541 stored in a 16-bit field keeps its low 16
// bits and becomes 5. Types without a case here are passed on as decimal text.
void TField::SetAsLargeInt(int64_t v) {
  FTable->RequireEditing();
  uint8_t* p = FieldPtr(*FTable, FFieldNo);
  switch (DataType()) {
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      StoreLE16(p, uint16_t(v));
      break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      StoreLE32(p, uint32_t(int32_t(v)));
      break;
    case ftLargeint:
      StoreLE64(p, uint64_t(v));
      break;
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(p, double(v));
      break;
    case ftDateTime:
      SetAsDateTime(double(v));
      return;
    default:
      SetAsString(std::to_string(v));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetAsFloat(double v) {
  FTable->RequireEditing();
  switch (DataType()) {
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(FieldPtr(*FTable, FFieldNo), v);
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      SetAsDateTime(v);
      return;
    case ftString:
    case ftFixedChar:
      SetAsString(FormatFloat(v));
      return;
    default:
      // Integer fields get the value rounded to the nearest whole number, with halves away from
      // zero, so 2.5 is stored as 3 and -2.5 as -3. NaN and infinities are stored as 0.
      SetAsLargeInt(std::isfinite(v) ? int64_t(std::llround(v)) : 0);
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetAsBoolean(bool v) {
  FTable->RequireEditing();
  if (DataType() == ftString || DataType() == ftFixedChar) {
    SetAsString(v ? "True" : "False");
    return;
  }
  SetAsLargeInt(v ? 1 : 0);
}

// A date field keeps only the day and a time field only the time of day, so for 45000.25 the first
// drops the quarter day and the second keeps just 06:00. Float fields take the number unchanged.
void TField::SetAsDateTime(double v) {
  FTable->RequireEditing();
  uint8_t* p = FieldPtr(*FTable, FFieldNo);
  TTimeStamp ts = DateTimeToTimeStamp(v);
  switch (DataType()) {
    case ftDate:
      StoreLE32(p, uint32_t(ts.Date));
      break;
    case ftTime:
      StoreLE32(p, uint32_t(ts.Time));
      break;
    case ftDateTime:
      StoreLEDouble(p, DateTimeToMSecs(v));
      break;
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(p, v);
      break;
    default:
      SetAsString(FormatDate(v, ftDateTime));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

// An empty variant matches no branch, so the field keeps what it holds. For a key built by
// SetKeyBuffer that is the value set by the buffer's Init.
void TField::SetVariant(const TVariant& v) {
  if (std::holds_alternative<bool>(v))
    SetAsBoolean(std::get<bool>(v));
  else if (std::holds_alternative<int64_t>(v))
    SetAsLargeInt(std::get<int64_t>(v));
  else if (std::holds_alternative<double>(v))
    SetAsFloat(std::get<double>(v));
  else if (std::holds_alternative<std::string>(v))
    SetAsString(std::get<std::string>(v));
}

// ---- blob streams ---------------------------------------------------------------------------

TTinyBlobStream::TTinyBlobStream(TTinyTable& table, int fieldNo, TBlobStreamMode mode)
    : FTable(&table), FFieldNo(fieldNo), FMode(mode) {
  TRecordBuffer* b = table.CurrentBuffer();
  // Write mode starts from an empty blob, so the record must already be in edit or insert state.
  // The other modes start from the shared bytes of the current record, if there is one.
  if (mode == bmWrite) {
    table.RequireEditing();
    b->Blobs[size_t(fieldNo)].Clear();
    table.FieldChanged(fieldNo);
  } else if (b) {
    FShared = b->Blobs[size_t(fieldNo)].Shared();
  }
}

// Copies the shared bytes on the first change and returns the same private copy afterwards, so
// other holders of the shared bytes do not see the change.
TBytes& TTinyBlobStream::Writable() {
  if (!FOwn) FOwn = std::make_shared<TBytes>(*FShared);
  return *FOwn;
}

// Puts the stream's whole content into the record buffer after each change, so nothing is left to
// do when the stream is freed. Many small writes therefore copy the growing value many times. In
// read mode the record is left alone.
void TTinyBlobStream::Publish() {
  if (FMode == bmRead) return;
  FTable->RequireEditing();
  FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].SetBytes(*FOwn);
  FTable->FieldChanged(FFieldNo);
}

// Returns fewer bytes at the end: with 10 bytes, position 8 and a request for 5, it gives 2, and
// the next call gives 0.
size_t TTinyBlobStream::Read(void* buf, size_t len) {
  const TBytes& d = Data();
  if (FPos >= int64_t(d.size())) return 0;
  size_t n = std::min(len, d.size() - size_t(FPos));
  std::memcpy(buf, d.data() + FPos, n);
  FPos += int64_t(n);
  return n;
}

void TTinyBlobStream::Write(const void* buf, size_t len) {
  TBytes& d = Writable();
  // Writes overwrite in place and grow the content only when needed: 5 bytes at position 4 of a
  // 6-byte value make it 9 bytes long.
  if (size_t(FPos) + len > d.size()) d.resize(size_t(FPos) + len);
  if (len) std::memcpy(d.data() + FPos, buf, len);  // an empty stream has no buffer
  FPos += int64_t(len);
  Publish();
}

void TTinyBlobStream::Truncate() {
  Writable().resize(size_t(FPos));
  Publish();
}

// ---- properties ---------------------------------------------------------------------------

TTinyTable::TTinyTable() = default;

TTinyTable::TTinyTable(TTinyDatabase& owner)
    : FDatabaseName(owner.DatabaseName()), FSessionName(owner.SessionName()) {}

// An exception must not leave a destructor, so errors from Close are swallowed. The links are then
// cut in both directions: the master forgets this table, and the details lose their pointer to it.
TTinyTable::~TTinyTable() {
  try {
    Close();
  } catch (...) {
  }
  if (FMaster) {
    auto& d = FMaster->FDetails;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  for (TTinyTable* d : FDetails) d->FMaster = nullptr;
}

// Clears the table and index names as well, so callers set the database name first and those two
// after it.
void TTinyTable::SetDatabaseName(const std::string& v) {
  if (FDatabase) throw EDatabaseError(msg::kDatabaseOpen);
  if (Active()) throw EDatabaseError(msg3::kDataSetOpen);
  FDatabaseName = v;
  FTableName.clear();
  FIndexName.clear();
}

void TTinyTable::SetSessionName(const std::string& v) {
  if (Active()) throw EDatabaseError(msg3::kDataSetOpen);
  FSessionName = v;
}

void TTinyTable::SetMediumType(TTinyDBMediumType v) {
  if (Active()) throw EDatabaseError(msg3::kDataSetOpen);
  FMediumType = v;
  TTinySession* s = Sessions().FindSession(FSessionName);
  // The new medium is also given to a database object that already exists under this name, but
  // only while it is not connected.
  if (TTinyDatabase* db = s ? s->FindDatabase(FDatabaseName) : nullptr) {
    if (!db->Connected()) db->SetMediumType(v);
  }
}

void TTinyTable::SetTableName(const std::string& v) {
  if (Active()) throw EDatabaseError(msg3::kDataSetOpen);
  FTableName = v;
}

// On a closed table the name is only stored, and Open uses it. On an open one a pending edit is
// cancelled, the view is built anew and the cursor goes to the first record.
void TTinyTable::SetIndexName(const std::string& v) {
  FIndexName = v;
  if (!Active()) return;
  if (FState != dsBrowse) Cancel();
  SelectOrder();
  if (FMaster) MasterChanged();
  if (FFiltered) ApplyFilterToView();
  First();
}

// The result is a reference, so a closed table needs a list that outlives the call; the static
// empty one serves for that.
const std::vector<TTinyFieldDef>& TTinyTable::FieldDefs() const {
  static const std::vector<TTinyFieldDef> kNone;
  return FTableIO ? FTableIO->FieldDefs() : kNone;
}

const std::vector<TTinyIndexDef>& TTinyTable::IndexDefs() const {
  static const std::vector<TTinyIndexDef> kNone;
  return FTableIO ? FTableIO->IndexDefs() : kNone;
}

// ---- open and close -----------------------------------------------------------------------

void TTinyTable::Open() {
  if (Active()) return;
  FSession = &Sessions().SessionByName(FSessionName);
  FDatabase = FSession->OpenDatabase(FDatabaseName, this);
  FDatabase->AttachCursor(this);
  try {
    FDatabase->CheckAccess();
    FTableIO = FDatabase->TableIO(FTableName);
    if (!FTableIO) throw EDatabaseError(FormatMsg(msg::kTableNotFound, FTableName));
    FTableIO->Open();
  } catch (...) {
    FTableIO = nullptr;
    TTinyDatabase* db = FDatabase;
    // Cleared before the database is detached and closed, so a DatabaseGone call arriving
    // meanwhile finds no match and returns at once.
    FDatabase = nullptr;
    db->DetachCursor(this);
    FSession->CloseDatabase(db);
    throw;
  }
  FView.clear();
  FPos = -1;
  for (int i = 0; i < int(FTableIO->FieldDefs().size()); ++i)
    FFields.push_back(std::make_unique<TField>(*this, i));
  FBuf.Init(*FTableIO);
  FBufValid = false;
  FState = dsBrowse;
  SelectOrder();
  if (FMaster && !FMasterFields.empty()) MasterChanged();
  if (FFiltered) {
    try {
      ApplyFilterToView();
    } catch (...) {
      // A filter that cannot be parsed or evaluated closes the table again, so a failed Open does
      // not leave it half open.
      Close();
      throw;
    }
  }
  First();
}

// Changes that were not posted are dropped with the buffer. A second call returns at once. Field
// objects are destroyed here, so pointers from FindField must not be kept across a close.
void TTinyTable::Close() {
  if (!Active() && !FDatabase) return;
  if (FTableIO) FTableIO->Close();
  FTableIO = nullptr;
  FView.clear();
  FFields.clear();
  FBuf = TRecordBuffer();
  FBufValid = false;
  FPos = -1;
  FEof = FBof = true;
  FRanged = false;
  FState = dsInactive;
  if (TTinyDatabase* db = FDatabase) {
    FDatabase = nullptr;
    db->DetachCursor(this);
    if (FSession) FSession->CloseDatabase(db);
  }
}

void TTinyTable::DatabaseGone(TTinyDatabase* db) {
  if (FDatabase != db) return;
  // Both pointers are cleared first, so that Close neither calls the table object nor detaches
  // from the database that is going away.
  FDatabase = nullptr;
  FTableIO = nullptr;
  Close();
}

// ---- order and fetch ----------------------------------------------------------------------

void TTinyTable::SelectOrder() {
  const auto& idx = FTableIO->IndexDefs();
  FIndexNo = FTableIO->IndexNumber(FIndexName);
  // Physical order wins over an index name. Otherwise the named index is used, and when the name
  // is empty or unknown, the first index marked primary. With none of these FIndexNo stays -1,
  // which means physical order and makes ranges unavailable.
  if (FPhysicalOrder) {
    FIndexNo = -1;
  } else if (FIndexName.empty() || FIndexNo < 0) {
    FIndexNo = -1;
    for (size_t i = 0; i < idx.size(); ++i)
      if (idx[i].Options & tiPrimary) {
        FIndexNo = int(i);
        break;
      }
  }
  // The view is a copy, so narrowing it does not touch the table's own list. Earlier ranges and
  // filters are gone after this and FPos is -1; callers narrow the view again and then fetch a
  // record.
  FView = FTableIO->OrderList(ListNo());
  FPos = -1;
  FRanged = false;
}

// The position must be valid for FView and is not checked here. Details are told last, because
// they read their link values from the record just loaded into FBuf.
void TTinyTable::FetchAt(int pos) {
  FPos = pos;
  FTableIO->ReadRecord(FBuf, FView[size_t(pos)]);
  FBufValid = true;
  NotifyDetails();
}

// Drops a pending edit, as Last does, while Next and Prior post it. With an empty view there is
// nothing to fetch, so the details are told from here that no record is current.
void TTinyTable::First() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState != dsBrowse) Cancel();
  if (FView.empty()) {
    FPos = -1;
    FBufValid = false;
    FEof = FBof = true;
    NotifyDetails();
    return;
  }
  FetchAt(0);
  FBof = true;
  FEof = false;
}

void TTinyTable::Last() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState != dsBrowse) Cancel();
  if (FView.empty()) {
    First();
    return;
  }
  FetchAt(int(FView.size()) - 1);
  FEof = true;
  FBof = false;
}

void TTinyTable::Next() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState != dsBrowse) Post();
  if (FView.empty()) {
    FEof = FBof = true;
    return;
  }
  // FEof is set by the attempt to go past the last record, not by reaching it. With three records,
  // two calls from the first land on the third with FEof false, and a third call sets it while the
  // record stays current.
  if (FPos < int(FView.size()) - 1) {
    FetchAt(FPos + 1);
    FBof = false;
    FEof = false;
  } else {
    FEof = true;
  }
}

void TTinyTable::Prior() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState != dsBrowse) Post();
  if (FView.empty()) {
    FEof = FBof = true;
    return;
  }
  if (FPos > 0) {
    FetchAt(FPos - 1);
    FEof = false;
    FBof = false;
  } else {
    FBof = true;
  }
}

// A position in the view counted from 1, not the record number stored in the table. It is 0 for an
// empty view, and 1 when the view has records but none has been fetched.
int TTinyTable::RecNo() const {
  if (FPos == -1 && !FView.empty()) return 1;
  return FPos + 1;
}

void TTinyTable::SetRecNo(int n) {
  if (!Active()) return;
  // Numbers out of range are ignored without an error. For an empty view only 0 passes the range
  // test, and it equals RecNo(), so the fetch below is not reached.
  if (n < 0 || n > int(FView.size()) || n == RecNo()) return;
  if (FState != dsBrowse) Post();
  int pos = n - 1;
  if (pos < 0) pos = 0;  // record number 0 lands on the first record
  FetchAt(pos);
  FEof = false;
  FBof = pos == 0;
}

// Gives the table's own record number, which stays the same when the order or the filter changes,
// or -1 without a current record.
int32_t TTinyTable::CurrentRecordNumber() const {
  if (!FBufValid || FPos < 0 || FPos >= int(FView.size())) return -1;
  return FView[size_t(FPos)].RecNo;
}

void TTinyTable::Resync() {
  if (FView.empty()) {
    First();
    return;
  }
  // Brings the position back into the view after its size changed: position 5 in a view of 5
  // entries becomes 4. Both end flags are cleared, even on the first or last record.
  if (FPos < 0) FPos = 0;
  if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
  FetchAt(FPos);
  FEof = FBof = false;
}

TRecordBuffer* TTinyTable::CurrentBuffer() {
  if (!Active()) return nullptr;
  // While editing, the buffer counts as current whatever FPos says. An insert into an empty table
  // has no entry in the view, yet its fields must be writable.
  if (FState == dsInsert || FState == dsEdit) return &FBuf;
  if (!FBufValid || FPos < 0 || FPos >= int(FView.size())) return nullptr;
  return &FBuf;
}

TField* TTinyTable::FindField(const std::string& name) {
  for (auto& f : FFields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TTinyTable::FieldByName(const std::string& name) {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(FormatMsg(msg3::kFieldNotFound, name));
  return *f;
}

std::unique_ptr<TTinyBlobStream> TTinyTable::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  if (!field.IsBlob()) throw EDatabaseError(msg::kGeneralError);
  return std::make_unique<TTinyBlobStream>(*this, field.FieldNo(), mode);
}

// A bookmark is a record number, so it survives a change of order. It is not found while a range
// or filter keeps the record out of the view.
void TTinyTable::GotoBookmark(TBookmark b) {
  for (size_t i = 0; i < FView.size(); ++i)
    if (FView[i].RecNo == b) {
      FetchAt(int(i));
      FEof = FBof = false;
      return;
    }
  throw EDatabaseError(msg3::kBookmarkNotFound);
}

void TTinyTable::Refresh() {
  if (!Active()) return;
  if (FState != dsBrowse) Post();
  // The record number and the range flag are read before SelectOrder, which replaces the view and
  // clears the flag. They serve to narrow the new view again and to find the same record in it; if
  // it has gone, the first record becomes current.
  int32_t cur = CurrentRecordNumber();
  bool ranged = FRanged;
  SelectOrder();
  if (ranged && FHaveRange) ApplyRangeOn(FView, FRangeKeyCount);
  if (FFiltered) ApplyFilterToView();
  FPos = 0;
  for (size_t i = 0; i < FView.size(); ++i)
    if (FView[i].RecNo == cur) FPos = int(i);
  Resync();
}

// ---- filter -------------------------------------------------------------------------------

// Parses text (raising the parser's error) into a predicate over the current record.
TTinyTable::TFilterPredicate TTinyTable::CompileFilter(const std::string& text,
                                                       TFilterOptions opt) {
  // Empty text gives a null predicate, which Accepts treats as a match. The returned function
  // shares ownership of the parser, so the parsed filter lives as long as the predicate does.
  if (text.empty()) return nullptr;
  auto parser = std::make_shared<TFilterParser>(*this);
  parser->Parse(text);
  return [parser, opt](TTinyTable&) { return parser->Evaluate(opt); };
}

bool TTinyTable::Accepts(const TFilterPredicate& pred) {
  // The event is asked first, and a rejection there skips the filter text. A record must pass
  // both.
  if (OnFilterRecord && !OnFilterRecord(*this)) return false;
  return !pred || pred(*this);
}

void TTinyTable::ApplyFilterToView() {
  TFilterPredicate pred = CompileFilter(FFilter, FFilterOptions);
  TOrderList accepted;
  const int count = int(FView.size());
  for (int i = 0; i < count; ++i) {
    // The event and the parser look at the current record, so each entry is made current in turn.
    // ReadRecord is used in place of FetchAt, which would make the detail tables rebuild for each
    // record tested.
    FTableIO->ReadRecord(FBuf, FView[size_t(i)]);
    FPos = i;
    FBufValid = true;
    if (Accepts(pred)) accepted.push_back(FView[size_t(i)]);
    // The product is formed in 64 bits, since a 32-bit one would overflow above about 21 million
    // records. Of 200 records, number 50 reports 25 and the last one reports 99.
    if (OnFilterProgress) OnFilterProgress(*this, int(int64_t(i) * 100 / count));
  }
  if (accepted.size() != FView.size()) FView = std::move(accepted);
  // No record is current after the scan, so the caller has to go on with First or Resync.
  FPos = -1;
  FBufValid = false;
}

void TTinyTable::SetFilter(const std::string& text) {
  // On a closed table the text is stored unparsed, and a syntax error shows up only when the
  // filter is first applied.
  if (!Active()) {
    FFilter = text;
    return;
  }
  if (FState != dsBrowse) Cancel();
  CompileFilter(text, FFilterOptions);  // a syntax error leaves everything unchanged
  if (text == FFilter) return;
  std::string previous = FFilter;
  FFilter = text;
  if (!FFiltered) return;
  try {
    ReapplyFilter();
  } catch (...) {
    FFilter = previous;
    throw;
  }
}

// A fresh view of the current order, narrowed by the master link and the filter.
void TTinyTable::ReapplyFilter() {
  SelectOrder();
  if (FMaster) MasterChanged();
  ApplyFilterToView();
  First();
}

void TTinyTable::SetFilterOptions(TFilterOptions v) {
  bool changed = v.CaseInsensitive != FFilterOptions.CaseInsensitive ||
                 v.NoPartialCompare != FFilterOptions.NoPartialCompare;
  // While the filter is off or the table closed, the options are only stored. A change on an
  // active filter rebuilds the view at once and puts the old options back if that fails.
  if (!changed || !Active() || !FFiltered) {
    FFilterOptions = v;
    return;
  }
  if (FState != dsBrowse) Cancel();
  TFilterOptions previous = FFilterOptions;
  FFilterOptions = v;
  try {
    ReapplyFilter();
  } catch (...) {
    FFilterOptions = previous;
    throw;
  }
}

void TTinyTable::SetFiltered(bool v) {
  if (v == FFiltered) return;
  FFiltered = v;
  if (!Active()) return;
  if (FState != dsBrowse) Cancel();
  SelectOrder();
  if (FMaster) MasterChanged();
  if (v) {
    try {
      ApplyFilterToView();
    } catch (...) {
      // When the filter cannot be applied, filtering is switched off again and the cursor is put
      // on the first record of a new view before the error goes on.
      FFiltered = false;
      SelectOrder();
      First();
      throw;
    }
  }
  First();
}

// Searches the view with the filter text and the event even when FFiltered is off, which lets a
// caller step through matches while all records stay visible. With neither set, the first record
// tried matches.
bool TTinyTable::FindRecord(bool restart, bool forward) {
  if (!Active() || FView.empty()) return false;
  TFilterPredicate pred = CompileFilter(FFilter, FFilterOptions);
  const int count = int(FView.size());
  // Without restart the search begins beside the current record, so the same match is not found
  // twice: from position 4 it starts at 5 going forward or at 3 going back.
  int start = restart ? (forward ? 0 : count - 1) : (forward ? FPos + 1 : FPos - 1);
  const int oldPos = FPos;
  for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
    FetchAt(i);
    if (Accepts(pred)) {
      FEof = FBof = false;
      return true;
    }
  }
  // The loop moved the cursor through each record tested, so a miss fetches the old record again.
  // The end flags are not changed in that case.
  if (oldPos >= 0 && oldPos < count)
    FetchAt(oldPos);
  else
    FPos = oldPos;
  return false;
}

// ---- locate, lookup ---------------------------------------------------------------------

std::vector<int> TTinyTable::ParseFieldList(const std::string& names) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string n = names.substr(start, end - start);
    while (!n.empty() && n.front() == ' ') n.erase(n.begin());
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (!n.empty()) out.push_back(FieldByName(n).FieldNo());
    start = end + 1;
  }
  return out;
}

// Pairs fields with values up to the shorter of the two lists, and fields not named keep the
// values from Init. The current record is moved aside and put back, also when a setter raises, so
// building a key does not disturb the cursor.
void TTinyTable::SetKeyBuffer(TRecordBuffer& buf, const std::vector<int>& fieldNos,
                              const std::vector<TVariant>& values) {
  // Fill a scratch buffer through the field setters, borrowing the insert state.
  TRecordBuffer saved = std::move(FBuf);
  TDataSetState savedState = FState;
  FBuf.Init(*FTableIO);
  FState = dsInsert;
  try {
    for (size_t i = 0; i < fieldNos.size() && i < values.size(); ++i)
      FFields[size_t(fieldNos[i])]->SetVariant(values[i]);
  } catch (...) {
    FBuf = std::move(saved);
    FState = savedState;
    throw;
  }
  buf = std::move(FBuf);
  FBuf = std::move(saved);
  FState = savedState;
}

int TTinyTable::FindLocateIndex(const std::vector<int>& fieldNos, bool caseInsensitive) const {
  const auto& defs = FTableIO->IndexDefs();
  bool anyText = false;
  for (int f : fieldNos) anyText |= IsStringType(FTableIO->FieldDefs()[size_t(f)].FieldType);
  for (size_t i = 0; i < defs.size(); ++i) {
    // The index must have exactly these fields in this order; a longer index that merely begins
    // with them is not taken.
    if (defs[i].FieldIdxes != fieldNos) continue;
    // For text, the index must sort with the same case rule as the search, or a binary search
    // could miss the key. For fields without text the rule makes no difference, so such an index
    // is taken either way.
    if (anyText && ((defs[i].Options & tiCaseInsensitive) != 0) != caseInsensitive) continue;
    return int(i);
  }
  return -1;
}

int TTinyTable::LocateHit(const std::vector<int>& fieldNos, const std::vector<TVariant>& values,
                          TLocateOptions opt) {
  TRecordBuffer key;
  SetKeyBuffer(key, fieldNos, values);
  int idx = FindLocateIndex(fieldNos, opt.CaseInsensitive);
  if (idx >= 0) {
    const TOrderList& order = FTableIO->OrderList(idx + 1);
    auto r = FTableIO->FindKey(key, idx, order, opt.PartialKey, int(fieldNos.size()));
    if (r.Cmp != 0) return -1;
    // The index search runs over the full order list, so its position means nothing in a narrowed
    // view. The record number carries the hit over, and a record outside the view counts as not
    // found.
    int32_t recNo = order[size_t(r.Pos)].RecNo;
    for (size_t i = 0; i < FView.size(); ++i)
      if (FView[i].RecNo == recNo) return int(i);
    return -1;
  }
  // Without a fitting index each visible record is read and compared field by field, so the cost
  // grows with the view. The result is the first match in view order.
  TCompareOptions copt{opt.CaseInsensitive, opt.PartialKey};
  for (size_t i = 0; i < FView.size(); ++i) {
    bool all = true;
    for (int f : fieldNos) {
      const auto& d = FTableIO->FieldDefs()[size_t(f)];
      TBytes a = d.IsBlob()
                     ? key.Blobs[size_t(f)].Bytes()
                     : TBytes(key.Data.begin() + d.Offset, key.Data.begin() + d.Offset + d.Width);
      TBytes b = FTableIO->ReadFieldOfRecord(FView[i].RecNo, f);
      if (CompareFieldValues(d.FieldType, a.data(), a.size(), b.data(), b.size(), copt) != 0) {
        all = false;
        break;
      }
    }
    if (all) return int(i);
  }
  return -1;
}

// A pending edit is posted before the search, which could otherwise replace it in the buffer. A
// miss returns false and leaves the cursor where it was after that post.
bool TTinyTable::Locate(const std::string& keyFields, const std::vector<TVariant>& values,
                        TLocateOptions opt) {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState != dsBrowse) Post();
  int hit = LocateHit(ParseFieldList(keyFields), values, opt);
  if (hit < 0) return false;
  FetchAt(hit);
  FEof = FBof = false;
  return true;
}

std::vector<TVariant> TTinyTable::Lookup(const std::string& keyFields,
                                         const std::vector<TVariant>& values,
                                         const std::string& resultFields) {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  int hit = LocateHit(ParseFieldList(keyFields), values, {});
  if (hit < 0) return {};
  // Parsed before the buffer is changed, so an unknown result field raises while the current
  // record is still intact.
  std::vector<int> out = ParseFieldList(resultFields);
  TRecordBuffer saved = FBuf;
  int savedPos = FPos;
  bool savedValid = FBufValid;
  // Fields read only from the current record, so the hit is made current for a moment and the old
  // record is put back after. FetchAt is avoided because it would make the detail tables follow.
  FTableIO->ReadRecord(FBuf, FView[size_t(hit)]);
  FBufValid = true;
  FPos = hit;
  std::vector<TVariant> result;
  for (int f : out) result.push_back(FFields[size_t(f)]->Value());
  FBuf = std::move(saved);
  FPos = savedPos;
  FBufValid = savedValid;
  return result;
}

// ---- ranges and master/detail -------------------------------------------------------------

void TTinyTable::ApplyRangeOn(const TOrderList& source, int keyCount) {
  // First entry whose key is not before the start, last whose key is not after the end.
  auto lower = [&](const TRecordBuffer& key) {
    int lo = 0, hi = int(source.size());
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      // The halving works only on a list sorted by index FIndexNo, and only the first keyCount key
      // fields are compared.
      if (FTableIO->CompareKey(key, FIndexNo, source[size_t(mid)].RecNo, false, keyCount) > 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  auto upper = [&](const TRecordBuffer& key) {
    int lo = 0, hi = int(source.size());
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (FTableIO->CompareKey(key, FIndexNo, source[size_t(mid)].RecNo, false, keyCount) >= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  if (source.empty()) return;
  // For the keys 10, 20, 20, 30 and the range 20 to 20, lower gives 1 and upper gives 3, so
  // entries 1 and 2 form the view. A start above the end gives an empty view.
  int from = lower(FRangeStart);
  int to = upper(FRangeEnd);
  // Built separately because source may be FView itself, which must stay whole until the copy is
  // done.
  TOrderList view;
  if (from < to) view.assign(source.begin() + from, source.begin() + to);
  FView = std::move(view);
  FRanged = true;
  FPos = -1;
}

void TTinyTable::SetRange(const std::vector<TVariant>& startValues,
                          const std::vector<TVariant>& endValues) {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FIndexNo < 0) throw EDatabaseError(msg3::kNoIndexActive);
  const auto& keys = FTableIO->IndexDefs()[size_t(FIndexNo)].FieldIdxes;
  // Only key fields that have both a start and an end value count. With a three-field index, two
  // start values and one end value, the range uses the first field alone.
  size_t n = std::min({startValues.size(), endValues.size(), keys.size()});
  std::vector<int> fields(keys.begin(), keys.begin() + long(n));
  SetKeyBuffer(FRangeStart, fields, startValues);
  SetKeyBuffer(FRangeEnd, fields, endValues);
  FRangeKeyCount = int(n);
  FHaveRange = true;
  ApplyRange();
}

void TTinyTable::ApplyRange() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FIndexNo < 0) throw EDatabaseError(msg3::kNoIndexActive);
  if (!FHaveRange) return;
  // Starts again from the whole order, so a new range is not cut out of the one before it.
  SelectOrder();
  ApplyRangeOn(FView, FRangeKeyCount);
  First();
}

void TTinyTable::CancelRange() {
  FHaveRange = false;
  if (!Active()) return;
  SelectOrder();
  if (FFiltered) ApplyFilterToView();
  FRanged = false;
  First();
}

void TTinyTable::SetMasterSource(TTinyTable* master) {
  // Walks up from the new master and refuses a chain that leads back to this table, before any
  // link is changed. A null master skips the loop and only removes the link.
  for (TTinyTable* m = master; m; m = m->FMaster)
    if (m == this) throw EDatabaseError(msg3::kCircularLink);
  if (FMaster) {
    auto& d = FMaster->FDetails;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  FMaster = master;
  if (master) master->FDetails.push_back(this);
  if (Active() && master) {
    MasterChanged();
    First();
  }
}

void TTinyTable::NotifyDetails() {
  for (TTinyTable* d : FDetails)
    if (d->Active()) {
      // First fetches in the detail, which notifies that table's own details in turn, so a change
      // runs down the whole chain. A loop in the links would never end, which is why
      // SetMasterSource refuses one.
      d->MasterChanged();
      d->First();
    }
}

void TTinyTable::MasterChanged() {
  if (!FMaster || FMasterFields.empty() || FIndexNo < 0 || !Active()) return;
  FFiltered = false;
  std::vector<TVariant> values;
  size_t start = 0;
  while (start <= FMasterFields.size()) {
    size_t end = FMasterFields.find(';', start);
    if (end == std::string::npos) end = FMasterFields.size();
    std::string n = FMasterFields.substr(start, end - start);
    if (!n.empty()) {
      TField* f = FMaster->Active() ? FMaster->FindField(n) : nullptr;
      // A field that is not found, or a closed master, gives an empty variant, so the key field
      // keeps its initial value and the later values still line up with their key fields.
      values.push_back(f ? f->Value() : TVariant{});
    }
    start = end + 1;
  }
  const auto& keys = FTableIO->IndexDefs()[size_t(FIndexNo)].FieldIdxes;
  // Master values pair with the leading key fields of the detail's index. One value against an
  // index on two fields gives n = 1, so all entries sharing that first key field are selected.
  size_t n = std::min(values.size(), keys.size());
  std::vector<int> fields(keys.begin(), keys.begin() + long(n));
  // The range is taken from the full list, because FView still holds the entries for the previous
  // master record.
  const TOrderList& full = FTableIO->OrderList(ListNo());
  if (full.empty()) return;
  SetKeyBuffer(FRangeStart, fields, values);
  SetKeyBuffer(FRangeEnd, fields, values);
  FRangeKeyCount = int(n);
  FHaveRange = true;
  ApplyRangeOn(full, FRangeKeyCount);
}

// ---- writes -------------------------------------------------------------------------------

bool TTinyTable::CanModify() const {
  if (!Active() || FReadOnly || !FDatabase) return false;
  if (FDatabase->ReadOnly()) return false;
  return !(FDatabase->FileIO() && FDatabase->FileIO()->ReadOnlyOpen());
}

void TTinyTable::RequireEditing() const {
  if (FState != dsEdit && FState != dsInsert) throw EDatabaseError(msg3::kNotEditing);
}

void TTinyTable::FieldChanged(int) {}

void TTinyTable::Insert() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (!CanModify()) throw EDatabaseError(msg3::kReadOnly);
  if (FState != dsBrowse) Post();
  // FPos is left alone, so Cancel can return to the record that was current before the insert.
  FBuf.Init(*FTableIO);
  // New records: dates today, times now, date-times at 30 December 1899 00:00.
  double now = NowDateTime();
  TTimeStamp ts = DateTimeToTimeStamp(now);
  for (const auto& d : FTableIO->FieldDefs()) {
    uint8_t* p = FBuf.Data.data() + d.Offset;
    if (d.FieldType == ftDate) StoreLE32(p, uint32_t(ts.Date));
    if (d.FieldType == ftTime) StoreLE32(p, uint32_t(ts.Time));
    if (d.FieldType == ftDateTime) StoreLEDouble(p, DateTimeToMSecs(0));
  }
  FState = dsInsert;
}

void TTinyTable::Edit() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  if (FState == dsEdit || FState == dsInsert) return;
  if (!CanModify()) throw EDatabaseError(msg3::kReadOnly);
  if (!CurrentBuffer()) throw EDatabaseError(msg3::kNoRecords);
  FState = dsEdit;
}

// Reads the record from the table again, which discards the changes made in FBuf. If no entry was
// current, as after an insert into an empty table, the buffer is only marked invalid.
void TTinyTable::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  FState = dsBrowse;
  if (FPos >= 0 && FPos < int(FView.size()))
    FetchAt(FPos);
  else
    FBufValid = false;
}

void TTinyTable::PlaceAfterWrite(int32_t recNo, bool inserted) {
  const TOrderList& order = FTableIO->OrderList(ListNo());
  auto byRec = [&](const TListEntry& e) { return e.RecNo == recNo; };
  if (!FRanged && !FFiltered) {
    // Without a range or filter the view is simply the table's order list, which already contains
    // the written record at its new place.
    FView = order;
  } else {
    // In a narrowed view the old entry is taken out first. The key may have changed, and FindKey
    // relies on the remaining entries being in index order to find the new place.
    auto it = std::find_if(FView.begin(), FView.end(), byRec);
    if (it != FView.end()) FView.erase(it);
    auto src = std::find_if(order.begin(), order.end(), byRec);
    TListEntry entry = src != order.end() ? *src : TListEntry{};
    int p = int(FView.size());
    if (FIndexNo >= 0)
      p = FTableIO->FindKey(FBuf, FIndexNo, FView, false, 0).InsertionPoint();
    else if (!inserted && it != FView.end())
      p = int(it - FView.begin());
    FView.insert(FView.begin() + p, entry);
  }
  auto cur = std::find_if(FView.begin(), FView.end(), byRec);
  FPos = cur != FView.end() ? int(cur - FView.begin()) : -1;
}

void TTinyTable::Post() {
  if (FState != dsEdit && FState != dsInsert) return;
  const bool inserting = FState == dsInsert;
  int32_t recNo;
  if (inserting) {
    recNo = FTableIO->AppendRecord(FBuf, false, nullptr);
  } else {
    recNo = FView[size_t(FPos)].RecNo;
    const TOrderList& phys = FTableIO->OrderList(0);
    // ModifyRecord takes a position in the physical list and not a record number. That list is
    // searched by record number, so with the numbers 1, 2 and 5 record 5 is at position 2.
    auto it = std::lower_bound(phys.begin(), phys.end(), recNo,
                               [](const TListEntry& e, int32_t r) { return e.RecNo < r; });
    FTableIO->ModifyRecord(FBuf, int(it - phys.begin()), false, nullptr);
  }
  // Reached only when the write succeeded. An error raised above leaves the table in its edit or
  // insert state with FBuf intact, so the caller can correct the values and post again or cancel.
  FState = dsBrowse;
  PlaceAfterWrite(recNo, inserting);
  Resync();
}

void TTinyTable::Delete() {
  if (!Active()) throw EDatabaseError(msg3::kDataSetClosed);
  // A record being inserted is not in the table yet, so deleting it just means cancelling.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (!CanModify()) throw EDatabaseError(msg3::kReadOnly);
  // Deleting a record under edit drops its changes without writing them.
  FState = dsBrowse;
  if (FPos < 0 || FPos >= int(FView.size())) throw EDatabaseError(msg3::kNoRecords);
  int32_t recNo = FView[size_t(FPos)].RecNo;
  const TOrderList& phys = FTableIO->OrderList(0);
  auto it = std::lower_bound(phys.begin(), phys.end(), recNo,
                             [](const TListEntry& e, int32_t r) { return e.RecNo < r; });
  FTableIO->DeleteRecord(int(it - phys.begin()), false);
  FView.erase(FView.begin() + FPos);
  // The following record moves into the freed position. After the last of three is deleted,
  // position 2 becomes 1; after the only one, it becomes -1 and Resync handles the empty view.
  if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
  Resync();
}

}  // namespace qv
