// The cursor: properties, open and close, order, navigation and record fetch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/date_time.h"
#include "base/text_codec.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/field_compare.h"
#include "db/filter_parser.h"
#include "db/table.h"
#include "db/table_messages.h"

namespace qv {

// ---- properties ---------------------------------------------------------------------------

TTinyTable::TTinyTable() = default;

// Copies the names alone; the session and database are looked up by name in Open.
TTinyTable::TTinyTable(TTinyDatabase& owner)
    : FDatabaseName(owner.DatabaseName()), FSessionName(owner.SessionName()) {}

TTinyTable::~TTinyTable() {
  // An exception must not leave a destructor, so a failing Close is swallowed and the links below
  // are still cut. Both directions matter: the master must not keep a pointer to this table, nor
  // the details one to their lost master.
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

void TTinyTable::SetDatabaseName(const std::string& v) {
  if (FDatabase) throw EDatabaseError(msg::kDatabaseOpen);
  if (Active()) throw EDatabaseError(cursortext::kDataSetOpen);
  FDatabaseName = v;
  // Table and index names belong to the old database, so they are dropped with it.
  FTableName.clear();
  FIndexName.clear();
}

void TTinyTable::SetSessionName(const std::string& v) {
  if (Active()) throw EDatabaseError(cursortext::kDataSetOpen);
  FSessionName = v;
}

void TTinyTable::SetMediumType(TTinyDBMediumType v) {
  if (Active()) throw EDatabaseError(cursortext::kDataSetOpen);
  FMediumType = v;
  TTinySession* s = Sessions().FindSession(FSessionName);
  if (TTinyDatabase* db = s ? s->FindDatabase(FDatabaseName) : nullptr) {
    // A database that is already connected keeps its medium type; this table's own FMediumType has
    // changed either way.
    if (!db->Connected()) db->SetMediumType(v);
  }
}

void TTinyTable::SetTableName(const std::string& v) {
  if (Active()) throw EDatabaseError(cursortext::kDataSetOpen);
  FTableName = v;
}

void TTinyTable::SetIndexName(const std::string& v) {
  FIndexName = v;
  if (!Active()) return;
  if (FState != dsBrowse) Cancel();
  // SelectOrder replaces the view with the full order list, so the master's range and then the
  // filter, if still on, have to be laid over it again. First comes last because the old position
  // means nothing in the new order.
  SelectOrder();
  if (FMaster) MasterChanged();
  if (FFiltered) ApplyFilterToView();
  First();
}

const std::vector<TTinyFieldDef>& TTinyTable::FieldDefs() const {
  // A static empty list gives the returned reference something to point to while the table is
  // closed.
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
  // The database and the table's shared storage are found, connected, loaded and
  // counted under the registry lock, so cursors of other threads may open and close
  // on the same database meanwhile.
  std::lock_guard<std::recursive_mutex> registry(RegistryLock());
  FSession = &Sessions().SessionByName(FSessionName);
  FDatabase = FSession->OpenDatabase(FDatabaseName, this);
  FDatabase->AttachCursor(this);
  try {
    FDatabase->CheckAccess();
    FTableIO = FDatabase->TableIO(FTableName);
    if (!FTableIO) throw EDatabaseError(FormatMsg(msg::kTableNotFound, FTableName));
    FTableIO->Open();
  } catch (...) {
    // Undo in reverse: forget the storage, detach the cursor, then give the database back to the
    // session. FDatabase is cleared first, so the table already counts as unattached during those
    // calls.
    FTableIO = nullptr;
    TTinyDatabase* db = FDatabase;
    FDatabase = nullptr;
    db->DetachCursor(this);
    FSession->CloseDatabase(db);
    throw;
  }
  FView.clear();
  FPos = -1;
  // One TField per field definition, in the same order, so a field number can index FFields
  // directly, as SetKeyBuffer and Lookup do.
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
      // A stored filter is compiled here for the first time if it was set while closed. If it
      // fails, the table does not stay open half prepared.
      Close();
      throw;
    }
  }
  First();
}

void TTinyTable::Close() {
  // FDatabase is tested too, so a table that is inactive but still attached gets detached.
  if (!Active() && !FDatabase) return;
  std::lock_guard<std::recursive_mutex> registry(RegistryLock());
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
    // Cleared before the calls below, so a DatabaseGone for this database arriving meanwhile finds
    // no match and returns.
    FDatabase = nullptr;
    db->DetachCursor(this);
    if (FSession) FSession->CloseDatabase(db);
  }
}

void TTinyTable::DatabaseGone(TTinyDatabase* db) {
  if (FDatabase != db) return;
  // Both pointers are dropped before Close, which then neither closes the shared storage nor
  // detaches from a database that is going away.
  FDatabase = nullptr;
  FTableIO = nullptr;
  Close();
}

// ---- order and fetch ----------------------------------------------------------------------

void TTinyTable::SelectOrder() {
  // Order of choice: physical order if asked for, else the index named by FIndexName, else the
  // first primary index. FIndexNo is -1 when no index applies, and ranges and master links need it
  // to be 0 or more.
  const auto& idx = FTableIO->IndexDefs();
  FIndexNo = FTableIO->IndexNumber(FIndexName);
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
  // The view starts as the whole list, so this drops any range or filter; callers that want them
  // must apply them again and then fetch a record, since FPos is now unset.
  FView = FTableIO->OrderList(ListNo());
  FPos = -1;
  FRanged = false;
}

void TTinyTable::FetchAt(int pos) {
  // pos must be a valid index into FView; it is not checked here. FEof and FBof are left alone, so
  // callers set them afterwards. Each fetch also moves the open detail tables, which reposition
  // through their own First and so pass the change further down.
  FPos = pos;
  FTableIO->ReadRecord(FBuf, FView[size_t(pos)]);
  FBufValid = true;
  NotifyDetails();
}

void TTinyTable::First() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  // First and Last cancel a pending edit, while Next and Prior post it.
  if (FState != dsBrowse) Cancel();
  if (FView.empty()) {
    FPos = -1;
    FBufValid = false;
    FEof = FBof = true;
    // Details are told even without a record: the master's fields then read as null and the
    // details' ranges follow that.
    NotifyDetails();
    return;
  }
  FetchAt(0);
  // FBof is set although a record is current.
  FBof = true;
  FEof = false;
}

void TTinyTable::Last() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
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
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  if (FState != dsBrowse) Post();
  if (FView.empty()) {
    FEof = FBof = true;
    return;
  }
  // Reaching the last record does not set FEof; the next call does, without moving. With 3
  // records, First and two calls of Next visit positions 0, 1 and 2, and the third call sets FEof,
  // so a loop that runs until FEof sees each record once.
  if (FPos < int(FView.size()) - 1) {
    FetchAt(FPos + 1);
    FBof = false;
    FEof = false;
  } else {
    FEof = true;
  }
}

void TTinyTable::Prior() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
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

int TTinyTable::RecNo() const {
  // Position not fetched yet, but records exist: report the first. Otherwise the number is
  // 1-based, and 0 when the view is empty.
  if (FPos == -1 && !FView.empty()) return 1;
  return FPos + 1;
}

void TTinyTable::SetRecNo(int n) {
  if (!Active()) return;
  // Numbers outside the view are ignored without an error, and so is the current number, which
  // also leaves a pending edit unposted.
  if (n < 0 || n > int(FView.size()) || n == RecNo()) return;
  if (FState != dsBrowse) Post();
  int pos = n - 1;
  if (pos < 0) pos = 0;  // record number 0 lands on the first record
  FetchAt(pos);
  FEof = false;
  FBof = pos == 0;
}

int32_t TTinyTable::CurrentRecordNumber() const {
  // Returns the table's own record number, not the position in the view, so it stays usable when
  // order or filter change. -1 means no fetched record.
  if (!FBufValid || FPos < 0 || FPos >= int(FView.size())) return -1;
  return FView[size_t(FPos)].RecNo;
}

void TTinyTable::Resync() {
  if (FView.empty()) {
    First();
    return;
  }
  if (FPos < 0) FPos = 0;
  // After the view has shrunk, the position is pulled back to the last entry: position 5 in a view
  // of 5 becomes 4.
  if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
  FetchAt(FPos);
  FEof = FBof = false;
}

TRecordBuffer* TTinyTable::CurrentBuffer() {
  if (!Active()) return nullptr;
  // While inserting or editing, the buffer counts as current whatever FPos says; a record inserted
  // into an empty view has no position. SetKeyBuffer relies on this.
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
  if (!f) throw EDatabaseError(FormatMsg(cursortext::kFieldNotFound, name));
  return *f;
}

std::unique_ptr<TTinyBlobStream> TTinyTable::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  // A bmWrite stream clears the field as soon as it is constructed, so the type is checked first.
  if (!field.IsBlob()) throw EDatabaseError(msg::kGeneralError);
  return std::make_unique<TTinyBlobStream>(*this, field.FieldNo(), mode);
}

void TTinyTable::GotoBookmark(TBookmark b) {
  // The bookmark is matched with the record number within the narrowed view. A record hidden by a
  // range or filter is therefore not found, and the error leaves the position where it was.
  for (size_t i = 0; i < FView.size(); ++i)
    if (FView[i].RecNo == b) {
      FetchAt(int(i));
      FEof = FBof = false;
      return;
    }
  throw EDatabaseError(cursortext::kBookmarkNotFound);
}

void TTinyTable::Refresh() {
  if (!Active()) return;
  if (FState != dsBrowse) Post();
  // The record number is remembered because positions may shift in the rebuilt view.
  int32_t cur = CurrentRecordNumber();
  // SelectOrder resets FRanged, so it has to be saved beforehand.
  bool ranged = FRanged;
  SelectOrder();
  if (ranged && FHaveRange) ApplyRangeOn(FView, FRangeKeyCount);
  if (FFiltered) ApplyFilterToView();
  // Falls back to the first entry when the old record is no longer in the view.
  FPos = 0;
  for (size_t i = 0; i < FView.size(); ++i)
    if (FView[i].RecNo == cur) FPos = int(i);
  Resync();
}

}  // namespace qv
