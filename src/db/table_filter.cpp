// The cursor's narrowing and searching: filters, locate and lookup, ranges and
// master/detail links.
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

// ---- filter -------------------------------------------------------------------------------

// Parses text (raising the parser's error) into a predicate over the current record.
TTinyTable::TFilterPredicate TTinyTable::CompileFilter(const std::string& text,
                                                       TFilterOptions opt) {
  // Accepts reads a null predicate as "no filter text", so every record passes that half of the
  // test.
  if (text.empty()) return nullptr;
  auto parser = std::make_shared<TFilterParser>(*this);
  parser->Parse(text);
  // The lambda shares ownership of the parser, so the parsed filter lives as long as the predicate
  // does. The parser was bound to this table when it was built, which is why the argument goes
  // unused.
  return [parser, opt](TTinyTable&) { return parser->Evaluate(opt); };
}

bool TTinyTable::Accepts(const TFilterPredicate& pred) {
  // The event handler and the filter text must both accept; a record the handler refuses is not
  // evaluated further.
  if (OnFilterRecord && !OnFilterRecord(*this)) return false;
  return !pred || pred(*this);
}

void TTinyTable::ApplyFilterToView() {
  // Compiled before the loop, so a syntax error leaves view, buffer and position untouched.
  TFilterPredicate pred = CompileFilter(FFilter, FFilterOptions);
  TOrderList accepted;
  const int count = int(FView.size());
  for (int i = 0; i < count; ++i) {
    // The predicate and the event handler look at the current record, so each entry is made
    // current by hand. FetchAt is avoided because it would move the detail tables for each record
    // tested.
    FTableIO->ReadRecord(FBuf, FView[size_t(i)]);
    FPos = i;
    FBufValid = true;
    if (Accepts(pred)) accepted.push_back(FView[size_t(i)]);
    // For entry 50 of 200 this reports 25. The 64-bit product cannot overflow for large views, and
    // since i stays below count the value stops short of 100.
    if (OnFilterProgress) OnFilterProgress(*this, int(int64_t(i) * 100 / count));
  }
  if (accepted.size() != FView.size()) FView = std::move(accepted);
  // The buffer holds the last record tested, which may have been rejected, so the caller has to
  // fetch a record next.
  FPos = -1;
  FBufValid = false;
}

void TTinyTable::SetFilter(const std::string& text) {
  if (!Active()) {
    // Without an open table there are no fields to check against; Open compiles the text if
    // filtering is on.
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
    // Compiling succeeded above, but evaluating the records can still fail; the old text is then
    // put back.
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
  if (!changed || !Active() || !FFiltered) {
    // Nothing in the view depends on the options at this point, so storing them is enough.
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
      // Unlike Open, which closes the table, a filter that fails here leaves it open with
      // filtering off and the plain order restored.
      FFiltered = false;
      SelectOrder();
      First();
      throw;
    }
  }
  First();
}

bool TTinyTable::FindRecord(bool restart, bool forward) {
  if (!Active() || FView.empty()) return false;
  // The filter text is used even when FFiltered is off, so a caller can step through matching
  // records while the others remain in the view.
  TFilterPredicate pred = CompileFilter(FFilter, FFilterOptions);
  const int count = int(FView.size());
  // From position 4 of 10, a forward search starts at 5 and a backward one at 3; a restart begins
  // at 0 or 9. A start outside the view skips the loop and reports no match.
  int start = restart ? (forward ? 0 : count - 1) : (forward ? FPos + 1 : FPos - 1);
  const int oldPos = FPos;
  for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
    FetchAt(i);
    if (Accepts(pred)) {
      FEof = FBof = false;
      return true;
    }
  }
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
  // For "ID;Name" the pieces start at 0 and 3; start then becomes 8, past the length 7, and ends
  // the loop. Empty pieces are skipped, and an unknown name raises from FieldByName.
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

void TTinyTable::SetKeyBuffer(TRecordBuffer& buf, const std::vector<int>& fieldNos,
                              const std::vector<TVariant>& values) {
  // Fill a scratch buffer through the field setters, borrowing the insert state.
  TRecordBuffer saved = std::move(FBuf);
  TDataSetState savedState = FState;
  FBuf.Init(*FTableIO);
  // In insert state RequireEditing and CurrentBuffer accept FBuf without a position, so the usual
  // setters convert the values to the stored form.
  FState = dsInsert;
  try {
    // Stops at the shorter list; fields without a value keep what Init gave them.
    for (size_t i = 0; i < fieldNos.size() && i < values.size(); ++i)
      FFields[size_t(fieldNos[i])]->SetVariant(values[i]);
  } catch (...) {
    // The cursor gets its own record and state back before the error goes on; buf has not been
    // touched.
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
    // The index must have the same fields in the same order: an index on fields 1 and 2 does not
    // serve a search on 2 and 1, or on 1 alone.
    if (defs[i].FieldIdxes != fieldNos) continue;
    // Letter case matters just for text, so an index over numbers alone serves either setting.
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
    // List idx + 1 belongs to index idx. It is the full order, not the narrowed view, because the
    // binary search needs the index's own sorting.
    const TOrderList& order = FTableIO->OrderList(idx + 1);
    auto r = FTableIO->FindKey(key, idx, order, opt.PartialKey, int(fieldNos.size()));
    if (r.Cmp != 0) return -1;
    int32_t recNo = order[size_t(r.Pos)].RecNo;
    // r.Pos counts in the full order, so the record number is used to find the matching position
    // in the view.
    for (size_t i = 0; i < FView.size(); ++i)
      if (FView[i].RecNo == recNo) return int(i);
    return -1;
  }
  TCompareOptions copt{opt.CaseInsensitive, opt.PartialKey};
  // Without a matching index, the view is scanned in its order and the first full match wins.
  // Fields are read straight from storage, so FBuf and the position stay as they are.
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

bool TTinyTable::Locate(const std::string& keyFields, const std::vector<TVariant>& values,
                        TLocateOptions opt) {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  if (FState != dsBrowse) Post();
  int hit = LocateHit(ParseFieldList(keyFields), values, opt);
  // The position is unchanged when nothing matches, though a pending edit has already been posted.
  if (hit < 0) return false;
  FetchAt(hit);
  FEof = FBof = false;
  return true;
}

std::vector<TVariant> TTinyTable::Lookup(const std::string& keyFields,
                                         const std::vector<TVariant>& values,
                                         const std::string& resultFields) {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  int hit = LocateHit(ParseFieldList(keyFields), values, {});
  if (hit < 0) return {};
  // Parsed before the buffer is borrowed, since an unknown name raises and would leave the cursor
  // on the wrong record.
  std::vector<int> out = ParseFieldList(resultFields);
  // The record is read into FBuf and put back afterwards instead of using FetchAt, so details do
  // not move, FEof and FBof stay as they are, and a pending edit survives.
  TRecordBuffer saved = FBuf;
  int savedPos = FPos;
  bool savedValid = FBufValid;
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
      // Just the first keyCount key fields are compared, so a range on one field of a longer index
      // covers every value of the rest. The source must be sorted by FIndexNo for the halving to
      // work.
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
  int from = lower(FRangeStart);
  // With keys 10, 20, 20, 30 and both bounds 20, lower gives 1 and upper gives 3, so entries 1 and
  // 2 stay: the end is included in the range but "to" points one past it.
  int to = upper(FRangeEnd);
  // Built apart, because source may be FView itself, as in ApplyRange and Refresh. A start key
  // after the end key gives from >= to and an empty view.
  TOrderList view;
  if (from < to) view.assign(source.begin() + from, source.begin() + to);
  FView = std::move(view);
  FRanged = true;
  FPos = -1;
}

void TTinyTable::SetRange(const std::vector<TVariant>& startValues,
                          const std::vector<TVariant>& endValues) {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  if (FIndexNo < 0) throw EDatabaseError(cursortext::kNoIndexActive);
  const auto& keys = FTableIO->IndexDefs()[size_t(FIndexNo)].FieldIdxes;
  // Both bounds must cover the same key fields, so the shortest list decides: two start values and
  // one end value on a three-field index compare one field.
  size_t n = std::min({startValues.size(), endValues.size(), keys.size()});
  std::vector<int> fields(keys.begin(), keys.begin() + long(n));
  SetKeyBuffer(FRangeStart, fields, startValues);
  SetKeyBuffer(FRangeEnd, fields, endValues);
  FRangeKeyCount = int(n);
  FHaveRange = true;
  ApplyRange();
}

void TTinyTable::ApplyRange() {
  if (!Active()) throw EDatabaseError(cursortext::kDataSetClosed);
  if (FIndexNo < 0) throw EDatabaseError(cursortext::kNoIndexActive);
  if (!FHaveRange) return;
  // Starts again from the full order; otherwise the new range would be cut out of the previous
  // one.
  SelectOrder();
  ApplyRangeOn(FView, FRangeKeyCount);
  First();
}

void TTinyTable::CancelRange() {
  // Cleared even when the table is closed, so that ApplyRange and Refresh do not bring the old
  // range back.
  FHaveRange = false;
  if (!Active()) return;
  SelectOrder();
  if (FFiltered) ApplyFilterToView();
  FRanged = false;
  First();
}

void TTinyTable::SetMasterSource(TTinyTable* master) {
  // Walks up the chain of masters before any link changes. A circle, or a table that is its own
  // master, would make NotifyDetails call itself without end.
  for (TTinyTable* m = master; m; m = m->FMaster)
    if (m == this) throw EDatabaseError(cursortext::kCircularLink);
  if (FMaster) {
    auto& d = FMaster->FDetails;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
  }
  // A null master just unlinks; the view is not rebuilt here.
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
      // MasterChanged narrows the view but fetches nothing, so First must follow. It also cancels
      // an unposted edit in the detail and passes the change on to that table's own details.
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
      // An unknown field or a closed master adds an empty value instead of being skipped, so that
      // later values keep their place against the index fields.
      values.push_back(f ? f->Value() : TVariant{});
    }
    start = end + 1;
  }
  const auto& keys = FTableIO->IndexDefs()[size_t(FIndexNo)].FieldIdxes;
  size_t n = std::min(values.size(), keys.size());
  // Master fields pair with the detail's index fields by position, not by name.
  std::vector<int> fields(keys.begin(), keys.begin() + long(n));
  // Taken from the full list, since FView may still be narrowed to the previous master record.
  const TOrderList& full = FTableIO->OrderList(ListNo());
  if (full.empty()) return;
  SetKeyBuffer(FRangeStart, fields, values);
  // Equal bounds make the range an equality test: a master value of 7 leaves the detail records
  // whose leading key is 7.
  SetKeyBuffer(FRangeEnd, fields, values);
  FRangeKeyCount = int(n);
  FHaveRange = true;
  ApplyRangeOn(full, FRangeKeyCount);
}

}  // namespace qv
