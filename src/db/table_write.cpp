// The cursor's writes: insert, edit, cancel, post and delete.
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

// ---- writes -------------------------------------------------------------------------------

bool TTinyTable::CanModify() const {
  if (!Active() || FReadOnly || !FDatabase) return false;
  if (FDatabase->ReadOnly()) return false;
  // A database without a FileIO passes this test; with one, a file opened read-only refuses the
  // write.
  return !(FDatabase->FileIO() && FDatabase->FileIO()->ReadOnlyOpen());
}

void TTinyTable::RequireEditing() const {
  if (FState != dsEdit && FState != dsInsert) throw EDatabaseError(cursortext::kNotEditing);
}

void TTinyTable::FieldChanged(int) {}

void TTinyTable::Insert() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  if (!CanModify()) throw EDatabaseError(cursortext::kReadOnly);
  // A pending edit or insert is stored first, because Init below resets the same buffer that Post
  // writes from.
  if (FState != dsBrowse) Post();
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
  // FPos stays where it was, so Cancel can fetch the row the cursor stood on.
  FState = dsInsert;
}

void TTinyTable::Edit() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  // An insert counts as editing too, so calling Edit again keeps the changes already in the
  // buffer.
  if (FState == dsEdit || FState == dsInsert) return;
  if (!CanModify()) throw EDatabaseError(cursortext::kReadOnly);
  if (!CurrentBuffer()) throw EDatabaseError(cursortext::kNoRecords);
  FState = dsEdit;
}

// Drops the changes by fetching the row at FPos again; with no row there, as in an empty view, the
// buffer is marked invalid instead. In browse state it does nothing.
void TTinyTable::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  FState = dsBrowse;
  if (FPos >= 0 && FPos < int(FView.size()))
    FetchAt(FPos);
  else
    FBufValid = false;
}

// Brings FView in line with a record just stored, then finds the row by record number, since a
// changed key may have moved it. FPos becomes -1 when the view does not hold the record.
void TTinyTable::PlaceAfterWrite(int32_t recNo, bool inserted) {
  const TOrderList& order = FTableIO->OrderList(ListNo());
  auto byRec = [&](const TListEntry& e) { return e.RecNo == recNo; };
  if (!FRanged && !FFiltered) {
    FView = order;
  } else {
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

// The state returns to browse after the write, so a write that throws leaves the cursor in edit or
// insert with its buffer.
void TTinyTable::Post() {
  if (FState != dsEdit && FState != dsInsert) return;
  const bool inserting = FState == dsInsert;
  int32_t recNo;
  if (inserting) {
    recNo = FTableIO->AppendRecord(FBuf, false, nullptr);
  } else {
    recNo = FView[size_t(FPos)].RecNo;
    // ModifyRecord takes a place in list 0, not a record number. The binary search needs that list
    // in ascending RecNo order: with records 1, 3 and 4, record 3 gives place 1.
    const TOrderList& phys = FTableIO->OrderList(0);
    auto it = std::lower_bound(phys.begin(), phys.end(), recNo,
                               [](const TListEntry& e, int32_t r) { return e.RecNo < r; });
    FTableIO->ModifyRecord(FBuf, int(it - phys.begin()), false, nullptr);
  }
  FState = dsBrowse;
  PlaceAfterWrite(recNo, inserting);
  Resync();
}

void TTinyTable::Delete() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  // A new record is not in the table before Post, so dropping the buffer is enough.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (!CanModify()) throw EDatabaseError(cursortext::kReadOnly);
  FState = dsBrowse;
  if (FPos < 0 || FPos >= int(FView.size())) throw EDatabaseError(cursortext::kNoRecords);
  int32_t recNo = FView[size_t(FPos)].RecNo;
  const TOrderList& phys = FTableIO->OrderList(0);
  auto it = std::lower_bound(phys.begin(), phys.end(), recNo,
                             [](const TListEntry& e, int32_t r) { return e.RecNo < r; });
  FTableIO->DeleteRecord(int(it - phys.begin()), false);
  FView.erase(FView.begin() + FPos);
  // FPos now names the row that followed the deleted one. If the last row went, it steps back: 3
  // rows with FPos 2 become 2 rows with FPos 1, and an emptied view gives -1.
  if (FPos >= int(FView.size())) FPos = int(FView.size()) - 1;
  Resync();
}

}  // namespace qv
