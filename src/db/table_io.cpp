/*
 * Loads one table's structure from the database file into memory, then serves record reads and
 * writes from it. Load parses the table header, the record tab and the index chains into parallel
 * arrays indexed by record number, plus one list of live records per order. Searches bisect those
 * lists but fetch the compared keys from the file. Writers check unique keys first, then write tab
 * entries, record block and blobs, and finally relink the index chains and lists. Blob fields stay
 * pending in their holders, which call back into the table when their bytes are wanted.
 */
#include "db/table_io.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/date_time.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "db/field_compare.h"
#include "db/modules/hashes.h"

namespace qv {

namespace {
// Never returns, so code after a failed check can rely on the checked value being in range.
[[noreturn]] void Damaged(const std::string& what) {
  throw EDatabaseError(FormatMsg(msg::kCorrupt, what));
}
// Rewrites of a verified blob before giving up: a medium that keeps returning other
// bytes than were written is failing, and looping without end would hang the caller.
constexpr int kVerifyAttempts = 3;
}  // namespace

// Holds the cross-process lock for one load, record read or write.
struct TTinyTableIO::TLockGuard {
  // The destructor also runs when a read or check throws, so an error cannot leave the file
  // locked. ReadBlob, ReadFieldOfRecord and the index helpers take no lock of their own; the
  // writers hold this one around them.
  explicit TLockGuard(TTinyDBFileIO& io) : FIO(io) { FIO.Lock(); }
  ~TLockGuard() { FIO.Unlock(); }
  TTinyDBFileIO& FIO;
};

// ---- blob holder ----------------------------------------------------------------------

void TOptimBlobStream::SetSource(TTinyTableIO* table, int64_t descPos, bool encrypted,
                                 bool compressed) {
  FTable = table;
  FDescPos = descPos;
  FEncrypted = encrypted;
  FCompressed = compressed;
  FLoaded = false;
  FModified = false;
  // A fresh buffer rather than a cleared one: a pointer handed out earlier by Shared() still
  // refers to the old value and must not change.
  FData = std::make_shared<TBytes>();
}

const TBytes& TOptimBlobStream::Bytes() {
  // If ReadBlob throws, FLoaded stays false and the next call tries again. A holder without a
  // table returns its current, initially empty, value.
  if (!FLoaded && FTable) {
    FData = std::make_shared<TBytes>(FTable->ReadBlob(FDescPos, FEncrypted, FCompressed));
    FLoaded = true;
  }
  return *FData;
}

std::shared_ptr<const TBytes> TOptimBlobStream::Shared() {
  // Forces the pending read first; otherwise the caller would share the empty placeholder that the
  // load later replaces.
  Bytes();
  return FData;
}

void TOptimBlobStream::SetBytes(TBytes value) {
  FData = std::make_shared<TBytes>(std::move(value));
  FLoaded = true;
  // ModifyRecord rewrites only blobs with this flag set, so storing an identical value still
  // causes a write.
  FModified = true;
}

void TOptimBlobStream::Clear() {
  // Counts as a written value: modifying the record then stores an empty blob, whereas an
  // untouched holder keeps the stored one.
  SetBytes({});
}

void TRecordBuffer::Init(const TTinyTableIO& table) {
  Data.assign(size_t(table.RecordSize()), 0);
  // Default holders count as loaded and empty, so appending a record whose blob was never set
  // stores an empty value instead of reading from a source.
  Blobs.assign(table.FieldDefs().size(), TOptimBlobStream());
  RecNo = -1;
}

// ---- load -------------------------------------------------------------------------------

TTinyTableIO::TTinyTableIO(TTinyDBFileIO& fileIO, std::string tableName, int tableNo)
    : FFileIO(fileIO), FTableName(std::move(tableName)), FDirectoryNo(tableNo) {}

void TTinyTableIO::Open() {
  // The count rises only after Load succeeds. A failed load leaves it at 0, and the next Open
  // starts over.
  if (FUseCount == 0) Load();
  ++FUseCount;
}

void TTinyTableIO::Close() {
  if (FUseCount == 0) return;
  if (--FUseCount == 0) Unload();
}

// Load appends to the definition lists and takes the first auto-increment field only while
// FAutoIncField is negative, so both must be reset here before another load.
void TTinyTableIO::Unload() {
  FTableNo = -1;
  FFieldDefs.clear();
  FIndexDefs.clear();
  FRecPos.clear();
  FRecDeleted.clear();
  FRecTabBlocks.clear();
  FIndexTabBlocks.clear();
  FIndexNext.clear();
  FIndexPrev.clear();
  FIndexHead.clear();
  FLists.clear();
  FRecordSize = 0;
  FAutoIncField = -1;
}

void TTinyTableIO::Load() {
  TLockGuard lock(FFileIO);
  try {
    const int tableNo = FDirectoryNo;
    if (tableNo < 0 || tableNo >= FFileIO.TableCount())
      throw EDatabaseError(FormatMsg(msg::kTableNotFound, FTableName));
    FTableNo = tableNo;
    FFileIO.ReadTableHeader(tableNo, FHeader);
    const uint8_t* h = FHeader.data();

    int32_t fieldCount = LoadLE32(h + fmt::kThFieldCount);
    int32_t indexCount = LoadLE32(h + fmt::kThIndexCount);
    // Both counts come from the file and drive loops that index into the fixed-size header buffer,
    // so they are bounded before any entry is read.
    if (fieldCount < 0 || fieldCount > fmt::kMaxFields) Damaged("field count");
    if (indexCount < 0 || indexCount > fmt::kMaxIndexes) Damaged("index count");

    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
      const uint8_t* e = h + fmt::kThFields + i * fmt::kFieldEntrySize;
      TTinyFieldDef f;
      f.Name = ReadName(e + fmt::kFeName);
      f.FieldType = e[fmt::kFeType];
      f.DataSize = LoadLE32(e + fmt::kFeSize);
      f.ProcessMode = e[fmt::kFeProcessMode];
      f.Width = FieldStoredWidth(f.FieldType, f.DataSize);
      if (f.Width < 0) throw EDatabaseError(msg::kGeneralError);
      // Fields lie back to back in the record block, in definition order. Widths of 4, 2 and 8
      // give offsets 0, 4 and 6 and a record size of 14.
      f.Offset = offset;
      offset += f.Width;
      if (f.FieldType == ftAutoInc && FAutoIncField < 0) FAutoIncField = i;
      FFieldDefs.push_back(std::move(f));
    }
    FRecordSize = offset;

    for (int i = 0; i < indexCount; ++i) {
      const uint8_t* e = h + fmt::kThIndexes + i * fmt::kIndexEntrySize;
      TTinyIndexDef d;
      d.Name = ReadName(e + fmt::kIeName);
      d.Options = e[fmt::kIeOptions];
      for (int k = 0; k < fmt::kMaxKeyFields; ++k) {
        int32_t fno = LoadLE32(e + fmt::kIeKeyFields + 4 * k);
        // -1 ends the key field list early; an index using all kMaxKeyFields slots has no
        // terminator.
        if (fno == -1) break;
        if (fno < 0 || fno >= fieldCount) Damaged("key field number of index " + d.Name);
        d.FieldIdxes.push_back(fno);
      }
      FIndexDefs.push_back(std::move(d));
    }

    // Must come before the index tabs: ReadIndexTab sizes its arrays by the number of records
    // found here and uses their deleted flags.
    ReadRecordTab();
    // One list more than there are indexes, because list 0 is the physical order. Deleted records
    // are left out of it but keep their record numbers.
    FLists.assign(size_t(indexCount) + 1, {});
    FLists[0].reserve(FRecPos.size());
    for (size_t r = 0; r < FRecPos.size(); ++r)
      if (!FRecDeleted[r]) FLists[0].push_back({FRecPos[r], int32_t(r)});
    FIndexTabBlocks.assign(size_t(indexCount), {});
    FIndexNext.assign(size_t(indexCount), {});
    FIndexPrev.assign(size_t(indexCount), {});
    FIndexHead.assign(size_t(indexCount), -1);
    for (int i = 0; i < indexCount; ++i) ReadIndexTab(i);
  } catch (...) {
    // Drops whatever was parsed before the failure, so a later Open does not append to half-filled
    // lists.
    Unload();
    throw;
  }
}

void TTinyTableIO::ReadRecordTab() {
  const int32_t total = LoadLE32(FHeader.data() + fmt::kThRecordTotal);
  if (total < 0) Damaged("record total");
  if (total == 0) return;
  // Every record needs at least its 5-byte tab item: more records than that cannot fit.
  if (int64_t(total) * fmt::kRecordTabItemSize > FFileIO.Size()) Damaged("record total");
  // Deleted records are included, which keeps a record number equal to its position in both
  // arrays.
  FRecPos.resize(size_t(total));
  FRecDeleted.resize(size_t(total));
  int32_t blockPos = LoadLE32(FHeader.data() + fmt::kThRecordTabPos);
  TBytes block(fmt::kRecordTabBlockSize);
  int32_t read = 0;
  while (read < total) {
    // The last block may be partly filled, so only its used items are read. If a block held 100
    // items, 250 records would be read as 100, 100 and 50.
    int32_t n = std::min(fmt::kItemsPerBlock, total - read);
    if (blockPos <= 0) Damaged("record tab chain");
    FFileIO.ReadAt(blockPos, block.data(), 4 + size_t(n) * fmt::kRecordTabItemSize);
    FRecTabBlocks.push_back(blockPos);
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* item = block.data() + 4 + k * fmt::kRecordTabItemSize;
      FRecPos[size_t(read + k)] = LoadLE32(item);
      FRecDeleted[size_t(read + k)] = item[4] ? 1 : 0;
    }
    read += n;
    // The first 4 bytes of a block give the position of the next one. The value is checked only if
    // records remain, so the last block's link is not examined.
    blockPos = LoadLE32(block.data());
  }
}

// Fills the next and previous links of index i and its list of live records. The tab is stored by
// record number, not in key order; the order comes only from following the links.
void TTinyTableIO::ReadIndexTab(int i) {
  const int32_t total = int32_t(FRecPos.size());
  uint8_t* e = FHeader.data() + fmt::kThIndexes + i * fmt::kIndexEntrySize;
  int32_t tabPos = LoadLE32(e + fmt::kIeIndexTabPos);
  auto& next = FIndexNext[size_t(i)];
  auto& prev = FIndexPrev[size_t(i)];
  auto& list = FLists[size_t(i) + 1];
  next.assign(size_t(total), -1);
  prev.assign(size_t(total), -1);
  // Without a tab or records the chain stays empty and the head keeps the -1 set by Load.
  if (tabPos == 0 || total == 0) return;
  TBytes block(fmt::kIndexTabBlockSize);
  int32_t read = 0;
  int32_t blockPos = tabPos;
  while (read < total) {
    int32_t n = std::min(fmt::kItemsPerBlock, total - read);
    if (blockPos <= 0) Damaged("index tab chain of " + FIndexDefs[size_t(i)].Name);
    FFileIO.ReadAt(blockPos, block.data(), 4 + size_t(n) * fmt::kIndexTabItemSize);
    FIndexTabBlocks[size_t(i)].push_back(blockPos);
    for (int32_t k = 0; k < n; ++k)
      next[size_t(read + k)] = LoadLE32(block.data() + 4 + k * fmt::kIndexTabItemSize + 4);
    read += n;
    blockPos = LoadLE32(block.data());
  }
  // Walk the chain from the head: at most one step per record, each record once.
  std::vector<uint8_t> seen(size_t(total), 0);
  int32_t rec = LoadLE32(e + fmt::kIeHead);
  FIndexHead[size_t(i)] = rec;
  int32_t before = -1;
  for (int32_t steps = 0; steps < total && rec != -1; ++steps) {
    if (rec < 0 || rec >= total || seen[size_t(rec)])
      Damaged("index list of " + FIndexDefs[size_t(i)].Name);
    seen[size_t(rec)] = 1;
    prev[size_t(rec)] = before;
    // Deleted records stay in the chain and are skipped only in the list. With head 2, links 2 to
    // 0 to 1 and record 0 deleted, the list is 2, 1 while the previous link of 1 is still 0.
    if (!FRecDeleted[size_t(rec)]) list.push_back({FRecPos[size_t(rec)], rec});
    before = rec;
    rec = next[size_t(rec)];
  }
}

// ---- queries ------------------------------------------------------------------------------

int32_t TTinyTableIO::RecordTotal() const {
  return int32_t(FRecPos.size());
}

int32_t TTinyTableIO::AutoIncCounter() const {
  return LoadLE32(FHeader.data() + fmt::kThAutoIncCounter);
}

int TTinyTableIO::FieldNumber(const std::string& name) const {
  for (size_t i = 0; i < FFieldDefs.size(); ++i)
    if (SameText(FFieldDefs[i].Name, name)) return int(i);
  return -1;
}

int TTinyTableIO::IndexNumber(const std::string& name) const {
  for (size_t i = 0; i < FIndexDefs.size(); ++i)
    if (SameText(FIndexDefs[i].Name, name)) return int(i);
  return -1;
}

bool TTinyTableIO::FieldEncrypted(int f) const {
  // Process mode 0 follows the database setting; with another mode the field is stored unencrypted
  // even in an encrypted database.
  return FFileIO.Encrypted() && FFieldDefs[size_t(f)].ProcessMode == 0;
}

bool TTinyTableIO::FieldCompressed(int f) const {
  const auto& d = FFieldDefs[size_t(f)];
  // Compression applies to blobs alone, since other fields must keep their fixed width inside the
  // record block.
  return FFileIO.Compressed() && d.IsBlob() && d.ProcessMode == 0;
}

bool TTinyTableIO::IsRecordDeleted(int32_t recNo) const {
  // Numbers outside the table count as deleted, so callers need no range check of their own.
  return recNo < 0 || recNo >= RecordTotal() || FRecDeleted[size_t(recNo)];
}

const TOrderList& TTinyTableIO::OrderList(int listNo) const {
  // A list number out of range throws std::out_of_range.
  return FLists.at(size_t(listNo));
}

// ---- reading ------------------------------------------------------------------------------

void TTinyTableIO::ReadRecord(TRecordBuffer& buf, const TListEntry& entry) {
  // Resets a buffer that was never sized or was sized for another layout; a fitting one is reused
  // without reallocating.
  if (buf.Data.size() != size_t(FRecordSize) || buf.Blobs.size() != FFieldDefs.size())
    buf.Init(*this);
  TBytes raw(static_cast<size_t>(FRecordSize));
  {
    TLockGuard lock(FFileIO);
    // The whole block is fetched in one read under the lock, so the fixed-width fields come from
    // one state of the record. Decryption needs no file access and happens after the lock is
    // released.
    FFileIO.ReadAt(entry.RecPos, raw.data(), raw.size());
  }
  for (size_t f = 0; f < FFieldDefs.size(); ++f) {
    const auto& d = FFieldDefs[f];
    if (d.IsBlob()) {
      // Only the descriptor's position is remembered; ReadBlob reads the descriptor itself on
      // first use. This also discards a value written to the holder for the previous record.
      buf.Blobs[f].SetSource(this, int64_t(entry.RecPos) + d.Offset, FieldEncrypted(int(f)),
                             FieldCompressed(int(f)));
      // Descriptors are stored unencrypted, so the bytes are copied as they are.
      std::memcpy(buf.Data.data() + d.Offset, raw.data() + d.Offset, size_t(d.Width));
    } else {
      FFileIO.DecryptBuffer(raw.data() + d.Offset, buf.Data.data() + d.Offset, size_t(d.Width),
                            FieldEncrypted(int(f)));
    }
  }
  buf.RecNo = entry.RecNo;
}

TBytes TTinyTableIO::ReadBlob(int64_t descPos, bool encrypted, bool compressed) {
  uint8_t desc[fmt::kBlobDescSize];
  FFileIO.ReadAt(descPos, desc, sizeof desc);
  int32_t pos = LoadLE32(desc);
  int32_t size = LoadLE32(desc + 4);
  // An empty blob returns before its position is looked at and without going through the decoder.
  if (size == 0) return {};
  // The sum is formed in 64 bits: a position and size that each fit in 32 bits could overflow when
  // added.
  if (pos < 0 || size < 0 || int64_t(pos) + size > FFileIO.Size()) Damaged("blob descriptor");
  TBytes stored(static_cast<size_t>(size));
  FFileIO.ReadAt(pos, stored.data(), stored.size());
  if (!encrypted && !compressed) return stored;
  TBytes value;
  FFileIO.DecodeStream(stored, value, encrypted, compressed);
  return value;
}

// Takes the record's position from the tab item in the file, not from FRecPos, so the item and the
// record block must be written before this is called for a new or changed record.
TBytes TTinyTableIO::ReadFieldOfRecord(int32_t recNo, int fieldNo) {
  if (recNo < 0 || recNo >= RecordTotal() || fieldNo < 0 || fieldNo >= int(FFieldDefs.size()))
    Damaged("record number " + std::to_string(recNo));
  const int32_t block = FRecTabBlocks.at(size_t(recNo / fmt::kItemsPerBlock));
  uint8_t item[fmt::kRecordTabItemSize];
  FFileIO.ReadAt(
      int64_t(block) + 4 + int64_t(fmt::kRecordTabItemSize) * (recNo % fmt::kItemsPerBlock), item,
      sizeof item);
  const int64_t recPos = LoadLE32(item);
  const auto& d = FFieldDefs[size_t(fieldNo)];
  if (d.IsBlob())
    return ReadBlob(recPos + d.Offset, FieldEncrypted(fieldNo), FieldCompressed(fieldNo));
  TBytes v(static_cast<size_t>(d.Width));
  FFileIO.ReadAt(recPos + d.Offset, v.data(), v.size());
  FFileIO.DecryptBuffer(v.data(), v.data(), v.size(), FieldEncrypted(fieldNo));
  return v;
}

// Needs a non-const buffer because asking a pending blob for its bytes loads it.
TBytes TTinyTableIO::FieldValueOf(TRecordBuffer& buf, int f) {
  const auto& d = FFieldDefs[size_t(f)];
  if (d.IsBlob()) return buf.Blobs[size_t(f)].Bytes();
  return TBytes(buf.Data.begin() + d.Offset, buf.Data.begin() + d.Offset + d.Width);
}

// The result is negative when the key sorts before the stored record in index order, 0 when equal
// on the compared fields. Fields are compared in key order and the first difference decides.
int TTinyTableIO::CompareKey(const TRecordBuffer& key, int indexNo, int32_t recNo, bool partial,
                             int keyFieldCount) {
  const auto& idx = FIndexDefs.at(size_t(indexNo));
  int n = int(idx.FieldIdxes.size());
  if (keyFieldCount > 0 && keyFieldCount < n) n = keyFieldCount;
  TCompareOptions opt{(idx.Options & tiCaseInsensitive) != 0, partial};
  // The key's values are not changed, but reading a pending blob field fills its holder.
  auto& k = const_cast<TRecordBuffer&>(key);
  for (int i = 0; i < n; ++i) {
    int f = idx.FieldIdxes[size_t(i)];
    TBytes a = FieldValueOf(k, f);
    TBytes b = ReadFieldOfRecord(recNo, f);
    int c = CompareFieldValues(FFieldDefs[size_t(f)].FieldType, a.data(), a.size(), b.data(),
                               b.size(), opt);
    // Flipping the sign for descending indexes lets FindKey bisect both directions with the same
    // code.
    if (c != 0) return (idx.Options & tiDescending) ? -c : c;
  }
  return 0;
}

// Bisects a list that must be in the order of index indexNo. Among equal keys it stops at
// whichever it meets first, not at the first of them. In a list of 5, a key above item 2 and below
// item 3 examines 2, then 3, and ends with Pos 3 and a negative Cmp, so the insertion point is 3.
TTinyTableIO::TFindResult TTinyTableIO::FindKey(const TRecordBuffer& key, int indexNo,
                                                const TOrderList& list, bool partial,
                                                int keyFieldCount) {
  TFindResult r;
  int lo = 0, hi = int(list.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    r.Pos = mid;
    r.Cmp = CompareKey(key, indexNo, list[size_t(mid)].RecNo, partial, keyFieldCount);
    if (r.Cmp == 0) break;
    if (r.Cmp < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return r;
}

// ---- unique check -------------------------------------------------------------------------

std::string TTinyTableIO::KeyText(TRecordBuffer& buf, int indexNo) {
  std::string out;
  for (int f : FIndexDefs.at(size_t(indexNo)).FieldIdxes) {
    if (!out.empty()) out += ',';
    const auto& d = FFieldDefs[size_t(f)];
    const uint8_t* p = buf.Data.data() + d.Offset;
    // Fixed-width values are read straight from buf.Data, which holds them decrypted.
    switch (d.FieldType) {
      case ftSmallint:
        out += std::to_string(int16_t(LoadLE16(p)));
        break;
      case ftWord:
        out += std::to_string(LoadLE16(p));
        break;
      case ftBoolean:
        out += LoadLE16(p) ? "True" : "False";
        break;
      case ftInteger:
      case ftAutoInc:
        out += std::to_string(LoadLE32(p));
        break;
      case ftLargeint:
        out += std::to_string(LoadLE64(p));
        break;
      case ftFloat:
      case ftCurrency: {
        char tmp[64];
        std::snprintf(tmp, sizeof tmp, "%.15g", LoadLEDouble(p));
        out += tmp;
        break;
      }
      case ftDate:
      case ftTime:
      case ftDateTime: {
        double dt = 0;
        if (d.FieldType == ftDate)
          dt = TimeStampToDateTime({0, LoadLE32(p)}).value_or(0);
        else if (d.FieldType == ftTime)
          dt = TimeStampToDateTime({LoadLE32(p), kDateDelta}).value_or(0);
        else
          dt = MSecsToDateTime(LoadLEDouble(p));
        TDateTimeParts t = DecodeDateTime(dt);
        char tmp[64];
        if (d.FieldType == ftDate)
          std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
        else if (d.FieldType == ftTime)
          std::snprintf(tmp, sizeof tmp, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
        else
          std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day,
                        t.Hour, t.Minute, t.Second);
        out += tmp;
        break;
      }
      default: {
        TBytes v = FieldValueOf(buf, f);
        // Text ends at the first zero byte or at the full width, as a value filling its field has
        // no terminator.
        size_t n = 0;
        while (n < v.size() && v[n]) ++n;
        out += Cp936ToUtf8(std::string_view(reinterpret_cast<const char*>(v.data()), n));
      }
    }
  }
  return out;
}

// Throws if another live record has the same key in a primary or unique index. selfRecNo is the
// record being modified, or -1 for an append, which matches no record. Both writers call it before
// their first write, so a violation leaves the file untouched.
void TTinyTableIO::UniqueCheck(TRecordBuffer& buf, int32_t selfRecNo) {
  for (size_t i = 0; i < FIndexDefs.size(); ++i) {
    if (!(FIndexDefs[i].Options & (tiPrimary | tiUnique))) continue;
    const TOrderList& list = FLists[i + 1];
    TFindResult r = FindKey(buf, int(i), list, false, 0);
    // An empty list gives -2 and so also counts as no match.
    if (r.Cmp != 0) continue;
    // Equal keys are neighbours in index order: any of them other than the record
    // itself is a violation.
    bool clash = false;
    // FindKey may have landed on the record itself, so neighbours on both sides are examined. The
    // match at r.Pos is already known to be equal and is not compared again.
    for (int p = r.Pos; p >= 0 && !clash; --p) {
      if (p != r.Pos && CompareKey(buf, int(i), list[size_t(p)].RecNo, false, 0) != 0) break;
      clash = list[size_t(p)].RecNo != selfRecNo;
    }
    for (int p = r.Pos + 1; p < int(list.size()) && !clash; ++p) {
      if (CompareKey(buf, int(i), list[size_t(p)].RecNo, false, 0) != 0) break;
      clash = list[size_t(p)].RecNo != selfRecNo;
    }
    if (clash) throw EDatabaseError(FormatMsg(msg::kInvalidUnique, KeyText(buf, int(i))));
  }
}

// ---- writing ------------------------------------------------------------------------------

void TTinyTableIO::NormaliseText(TRecordBuffer& buf) {
  for (const auto& d : FFieldDefs) {
    if (!IsStringType(d.FieldType)) continue;
    uint8_t* p = buf.Data.data() + d.Offset;
    size_t n = 0;
    while (n < size_t(d.DataSize) && p[n]) ++n;
    std::memset(p + n, 0, size_t(d.Width) - n);
  }
}

void TTinyTableIO::WriteHeaderCounters() {
  // Writes 12 bytes of FHeader from the record tab position on, not the whole header. Callers must
  // have stored their new values in FHeader first.
  FFileIO.WriteAt(int64_t(FFileIO.TableHeaderPos(FTableNo)) + fmt::kThRecordTabPos,
                  FHeader.data() + fmt::kThRecordTabPos, 12);
}

// Stores the blob of field f and updates desc, which lies in the caller's record image; the caller
// must write that image afterwards. For an existing blob desc must hold the stored descriptor on
// entry, as its position and capacity decide where the data goes.
void TTinyTableIO::WriteBlob(TRecordBuffer& buf, int f, uint8_t* desc, bool isNew) {
  const bool enc = FieldEncrypted(f), comp = FieldCompressed(f);
  const TBytes& value = buf.Blobs[size_t(f)].Bytes();
  TBytes stored;
  FFileIO.EncodeStream(value, stored, enc, comp);
  const int32_t size = int32_t(stored.size());
  int32_t pos = LoadLE32(desc);
  int32_t capacity = LoadLE32(desc + 8);
  const int64_t end = FFileIO.Size();
  if (isNew) {
    pos = int32_t(end);
    capacity = fmt::BlobCapacity(size);
  } else if (size > capacity) {
    if (int64_t(pos) + capacity != end) pos = int32_t(end);
    capacity = fmt::BlobCapacity(size);
  }
  // Taken over the plain value, so the check below covers decoding as well as the bytes on the
  // medium.
  const uint32_t crc = FFileIO.VerifyWrites() ? Crc32Checksum(value.data(), value.size()) : 0;
  // The padding never reaches beyond the blob's capacity, so it cannot overwrite what follows.
  const size_t pad =
      std::min<size_t>(size_t(fmt::kBlobAlign - size % fmt::kBlobAlign), size_t(capacity - size));
  TBytes area(stored);
  area.resize(stored.size() + pad, 0);
  for (int attempt = 1;; ++attempt) {
    FFileIO.WriteAt(pos, area.data(), area.size());
    if (!FFileIO.VerifyWrites()) break;
    TBytes back(stored.size()), decoded;
    FFileIO.ReadAt(pos, back.data(), back.size());
    FFileIO.DecodeStream(back, decoded, enc, comp);
    if (Crc32Checksum(decoded.data(), decoded.size()) == crc) break;
    // With three attempts allowed, a third mismatch throws; desc is then still unchanged.
    if (attempt >= kVerifyAttempts) throw EDatabaseError(msg::kStreamWriteError);
  }
  StoreLE32(desc, uint32_t(pos));
  StoreLE32(desc + 4, uint32_t(size));
  StoreLE32(desc + 8, uint32_t(capacity));
}

// Items are placed by record number. With N items per block, record N + 3 is the fourth item of
// the second block, after that block's 4-byte link.
int64_t TTinyTableIO::IndexItemPos(int i, int32_t recNo) const {
  const auto& blocks = FIndexTabBlocks[size_t(i)];
  if (size_t(recNo / fmt::kItemsPerBlock) >= blocks.size())
    Damaged("index tab of " + FIndexDefs[size_t(i)].Name);
  return int64_t(blocks[size_t(recNo / fmt::kItemsPerBlock)]) + 4 +
         int64_t(fmt::kIndexTabItemSize) * (recNo % fmt::kItemsPerBlock);
}

void TTinyTableIO::WriteIndexNext(int i, int32_t recNo, int32_t next) {
  uint8_t b[4];
  StoreLE32(b, uint32_t(next));
  FFileIO.WriteAt(IndexItemPos(i, recNo) + 4, b, 4);
  FIndexNext[size_t(i)][size_t(recNo)] = next;
  // Keeps the previous link in step with the next link; it exists only in memory, as the file
  // stores one direction.
  if (next >= 0) FIndexPrev[size_t(i)][size_t(next)] = recNo;
}

// Sets the first record of index i's chain; -1 empties the chain in memory (the file
// keeps 0 then, as for a table that never had a record).
void TTinyTableIO::SetIndexHead(int i, int32_t head) {
  uint8_t* e = FHeader.data() + fmt::kThIndexes + i * fmt::kIndexEntrySize;
  StoreLE32(e + fmt::kIeHead, uint32_t(head >= 0 ? head : 0));
  FFileIO.WriteTableHeader(FTableNo, FHeader);
  // Memory keeps -1 where the file holds 0. LinkIndex takes the next link from here, and a 0 would
  // make the new record point to record 0.
  FIndexHead[size_t(i)] = head;
  if (head >= 0) FIndexPrev[size_t(i)][size_t(head)] = -1;
}

void TTinyTableIO::AppendIndexTabBlock(int i) {
  const int32_t pos = int32_t(FFileIO.Size());
  TBytes block(fmt::kIndexTabBlockSize, 0);
  FFileIO.WriteAt(pos, block.data(), block.size());
  auto& blocks = FIndexTabBlocks[size_t(i)];
  // The first block is reached from the index entry in the header, later ones from the link at the
  // start of the block before. The link is written to blocks.back(), so the new position is pushed
  // only afterwards.
  if (blocks.empty()) {
    uint8_t* e = FHeader.data() + fmt::kThIndexes + i * fmt::kIndexEntrySize;
    StoreLE32(e + fmt::kIeIndexTabPos, uint32_t(pos));
    FFileIO.WriteTableHeader(FTableNo, FHeader);
  } else {
    uint8_t b[4];
    StoreLE32(b, uint32_t(pos));
    FFileIO.WriteAt(blocks.back(), b, 4);
  }
  blocks.push_back(pos);
}

// Links recNo into index i's chain after the record at insertPos - 1 of its list (or at
// the head when insertPos is 0). The list must not contain recNo yet.
void TTinyTableIO::LinkIndex(int i, int32_t recNo, int insertPos) {
  const TOrderList& list = FLists[size_t(i) + 1];
  // The successor comes from the chain, not from the list, because deleted records are still
  // linked. If the chain is A, D, B with D deleted and the list is A, B, inserting at 1 gives A,
  // new, D, B; taking B from the list would drop D from the chain.
  const int32_t next = insertPos > 0
                           ? FIndexNext[size_t(i)][size_t(list[size_t(insertPos - 1)].RecNo)]
                           : FIndexHead[size_t(i)];
  uint8_t item[8];
  StoreLE32(item, uint32_t(recNo));
  StoreLE32(item + 4, uint32_t(next));
  // The new record's own item is written before its predecessor points to it, so the chain does
  // not pass through an unset link.
  FFileIO.WriteAt(IndexItemPos(i, recNo), item, 8);
  FIndexNext[size_t(i)][size_t(recNo)] = next;
  if (next >= 0) FIndexPrev[size_t(i)][size_t(next)] = recNo;
  if (insertPos > 0)
    WriteIndexNext(i, list[size_t(insertPos - 1)].RecNo, recNo);
  else
    SetIndexHead(i, recNo);
}

// Joins the neighbours around recNo. Its own links are left as they were, and ModifyRecord sets
// them again through LinkIndex.
void TTinyTableIO::UnlinkIndex(int i, int32_t recNo) {
  int32_t prev = FIndexPrev[size_t(i)][size_t(recNo)];
  int32_t next = FIndexNext[size_t(i)][size_t(recNo)];
  if (prev >= 0)
    WriteIndexNext(i, prev, next);
  else
    SetIndexHead(i, next);
  if (next >= 0) FIndexPrev[size_t(i)][size_t(next)] = prev;
}

// New tab blocks, the record block and the blobs go to the end of the file, so each position is
// taken from the file size just before the space is claimed.
int32_t TTinyTableIO::AppendRecord(TRecordBuffer& buf, bool flush, const THook& hook) {
  TLockGuard lock(FFileIO);
  NormaliseText(buf);
  UniqueCheck(buf, -1);

  uint8_t* h = FHeader.data();
  if (FAutoIncField >= 0) {
    uint8_t* p = buf.Data.data() + FFieldDefs[size_t(FAutoIncField)].Offset;
    int32_t v = LoadLE32(p);
    int32_t counter = LoadLE32(h + fmt::kThAutoIncCounter);
    // 0 asks for the next number, and a larger explicit value raises the counter. With the counter
    // at 7, a 0 becomes 8 and moves it to 8, 20 moves it to 20, and 3 leaves it at 7. The number
    // is also put into buf for the caller.
    if (v == 0) {
      v = counter + 1;
      StoreLE32(p, uint32_t(v));
    }
    if (v > counter) StoreLE32(h + fmt::kThAutoIncCounter, uint32_t(v));
  }

  const int32_t t = RecordTotal();
  int32_t recPos;
  // The existing tab blocks are full, or there are none: a new block goes to the end of the file
  // and the record directly behind it. The rest of the block is zero, including the link and the
  // deleted flags.
  if (t % fmt::kItemsPerBlock == 0) {
    const int32_t blockPos = int32_t(FFileIO.Size());
    recPos = blockPos + fmt::kRecordTabBlockSize;
    TBytes block(fmt::kRecordTabBlockSize, 0);
    StoreLE32(block.data() + 4, uint32_t(recPos));
    FFileIO.WriteAt(blockPos, block.data(), block.size());
    if (t == 0) {
      StoreLE32(h + fmt::kThRecordTabPos, uint32_t(blockPos));
    } else {
      uint8_t b[4];
      StoreLE32(b, uint32_t(blockPos));
      FFileIO.WriteAt(FRecTabBlocks.back(), b, 4);
    }
    FRecTabBlocks.push_back(blockPos);
  } else {
    // The tab item lies inside an existing block, so writing it does not move the end of the file
    // noted here.
    recPos = int32_t(FFileIO.Size());
    uint8_t item[fmt::kRecordTabItemSize] = {};
    StoreLE32(item, uint32_t(recPos));
    FFileIO.WriteAt(int64_t(FRecTabBlocks.back()) + 4 +
                        int64_t(fmt::kRecordTabItemSize) * (t % fmt::kItemsPerBlock),
                    item, sizeof item);
  }
  StoreLE32(h + fmt::kThRecordTotal, uint32_t(t + 1));
  WriteHeaderCounters();
  // All per-record arrays grow together, so record number t is valid in each of them before the
  // chains are linked.
  FRecPos.push_back(recPos);
  FRecDeleted.push_back(0);
  for (auto& n : FIndexNext) n.push_back(-1);
  for (auto& p : FIndexPrev) p.push_back(-1);

  TBytes image(size_t(FRecordSize), 0);
  // Reserves the record's space with zeros. WriteBlob places new blobs at the end of the file, and
  // without this the first one would land on the record itself. The block is written again once
  // the descriptors are known.
  FFileIO.WriteAt(recPos, image.data(), image.size());
  for (size_t f = 0; f < FFieldDefs.size(); ++f) {
    const auto& d = FFieldDefs[f];
    if (d.IsBlob())
      WriteBlob(buf, int(f), image.data() + d.Offset, true);
    else
      FFileIO.EncryptBuffer(buf.Data.data() + d.Offset, image.data() + d.Offset, size_t(d.Width),
                            FieldEncrypted(int(f)));
  }
  FFileIO.WriteAt(recPos, image.data(), image.size());

  const TListEntry entry{recPos, t};
  FLists[0].push_back(entry);
  if (hook) hook(0, int(FLists[0].size()) - 1, entry);
  for (size_t i = 0; i < FIndexDefs.size(); ++i) {
    auto& list = FLists[i + 1];
    // The new record is in the record tab already, so its key is read like any other.
    int p = FindKey(buf, int(i), list, false, 0).InsertionPoint();
    // Index tab blocks fill at the same pace as record tab blocks. The new one must exist before
    // IndexItemPos is asked for record t.
    if (t % fmt::kItemsPerBlock == 0) AppendIndexTabBlock(int(i));
    // The first record ends its own chain with -1. Only the head in memory is set, as the head
    // field in the file is 0 for an empty table and so already names record 0.
    if (t == 0) {
      uint8_t item[8];
      StoreLE32(item, 0);
      StoreLE32(item + 4, uint32_t(-1));
      FFileIO.WriteAt(IndexItemPos(int(i), 0), item, 8);
      FIndexHead[i] = 0;
    } else {
      LinkIndex(int(i), t, p);
    }
    list.insert(list.begin() + p, entry);
    if (hook) hook(int(i) + 1, p, entry);
  }
  buf.RecNo = t;
  if (flush) FFileIO.Flush();
  return t;
}

// Keeps the record's number and position; only blobs can move. Indexes whose key bytes did not
// change are left alone.
void TTinyTableIO::ModifyRecord(TRecordBuffer& buf, int posInList0, bool flush, const THook& hook) {
  TLockGuard lock(FFileIO);
  const TListEntry entry = FLists[0].at(size_t(posInList0));
  NormaliseText(buf);
  UniqueCheck(buf, entry.RecNo);

  // Old keys, to tell which index orders the change affects.
  std::vector<std::vector<TBytes>> oldKeys(FIndexDefs.size());
  // Has to happen before anything is written, as the same read after the write returns the new
  // values.
  for (size_t i = 0; i < FIndexDefs.size(); ++i)
    for (int f : FIndexDefs[i].FieldIdxes) oldKeys[i].push_back(ReadFieldOfRecord(entry.RecNo, f));

  TBytes image(static_cast<size_t>(FRecordSize));
  // Starts from the stored block so that descriptors of untouched blobs and a skipped
  // auto-increment value are carried over unchanged.
  FFileIO.ReadAt(entry.RecPos, image.data(), image.size());
  uint8_t* h = FHeader.data();
  for (size_t f = 0; f < FFieldDefs.size(); ++f) {
    const auto& d = FFieldDefs[f];
    if (d.IsBlob()) {
      // A holder never written keeps the stored blob exactly as it is.
      if (buf.Blobs[f].Modified()) WriteBlob(buf, int(f), image.data() + d.Offset, false);
      continue;
    }
    if (int(f) == FAutoIncField) {
      int32_t v = LoadLE32(buf.Data.data() + d.Offset);
      // 0 means no number was given, so the stored one stays in the record block.
      if (v == 0) continue;
      if (v > LoadLE32(h + fmt::kThAutoIncCounter)) {
        StoreLE32(h + fmt::kThAutoIncCounter, uint32_t(v));
        WriteHeaderCounters();
      }
    }
    FFileIO.EncryptBuffer(buf.Data.data() + d.Offset, image.data() + d.Offset, size_t(d.Width),
                          FieldEncrypted(int(f)));
  }
  // The index pass below reads the new keys back from the file, so the block must be written by
  // now.
  FFileIO.WriteAt(entry.RecPos, image.data(), image.size());
  if (hook) hook(0, posInList0, entry);

  for (size_t i = 0; i < FIndexDefs.size(); ++i) {
    bool changed = false;
    const auto& idx = FIndexDefs[i];
    for (size_t k = 0; k < idx.FieldIdxes.size() && !changed; ++k) {
      TBytes now = ReadFieldOfRecord(entry.RecNo, idx.FieldIdxes[k]);
      changed = now != oldKeys[i][k];
    }
    if (!changed) continue;
    auto& list = FLists[i + 1];
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const TListEntry& e) { return e.RecNo == entry.RecNo; });
    // Taken out first, so the search compares only with other records and p counts without this
    // one. Moving 7 to the end of 4, 7, 9 leaves 4, 9, and p = 2 links it after 9.
    if (it != list.end()) list.erase(it);
    UnlinkIndex(int(i), entry.RecNo);
    int p = FindKey(buf, int(i), list, false, 0).InsertionPoint();
    LinkIndex(int(i), entry.RecNo, p);
    list.insert(list.begin() + p, entry);
    if (hook) hook(int(i) + 1, p, entry);
  }
  buf.RecNo = entry.RecNo;
  if (flush) FFileIO.Flush();
}

// Only marks the record: its block, blobs and index links stay in the file and the record total
// does not change, so other records keep their numbers. The lists drop it at once, and later loads
// skip it by its flag.
void TTinyTableIO::DeleteRecord(int posInList0, bool flush) {
  TLockGuard lock(FFileIO);
  const TListEntry entry = FLists[0].at(size_t(posInList0));
  const int32_t r = entry.RecNo;
  const int64_t itemPos = int64_t(FRecTabBlocks.at(size_t(r / fmt::kItemsPerBlock))) + 4 +
                          int64_t(fmt::kRecordTabItemSize) * (r % fmt::kItemsPerBlock);
  uint8_t item[fmt::kRecordTabItemSize];
  // Read first so that the record position in the item's first 4 bytes is written back unchanged
  // with the flag.
  FFileIO.ReadAt(itemPos, item, sizeof item);
  item[4] = 1;
  FFileIO.WriteAt(itemPos, item, sizeof item);
  FRecDeleted[size_t(r)] = 1;
  for (auto& list : FLists) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const TListEntry& e) { return e.RecNo == r; });
    if (it != list.end()) list.erase(it);
  }
  if (flush) FFileIO.Flush();
}

}  // namespace qv
