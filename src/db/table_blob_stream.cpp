// Blob streams: a blob field of the current record read or written as a byte stream.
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

// ---- blob streams ---------------------------------------------------------------------------

TTinyBlobStream::TTinyBlobStream(TTinyTable& table, int fieldNo, TBlobStreamMode mode)
    : FTable(&table), FFieldNo(fieldNo), FMode(mode) {
  // Write mode empties the blob in the record at once, even if nothing is ever written. Read mode
  // just takes a shared handle, and takes none when there is no current record.
  TRecordBuffer* b = table.CurrentBuffer();
  if (mode == bmWrite) {
    table.RequireEditing();
    b->Blobs[size_t(fieldNo)].Clear();
    table.FieldChanged(fieldNo);
  } else if (b) {
    FShared = b->Blobs[size_t(fieldNo)].Shared();
  }
}

// Copy on write: the first change copies the shared bytes into FOwn, so the shared buffer itself
// is not altered.
TBytes& TTinyBlobStream::Writable() {
  if (!FOwn) FOwn = std::make_shared<TBytes>(*FShared);
  return *FOwn;
}

void TTinyBlobStream::Publish() {
  if (FMode == bmRead) return;
  // Checked on each publish, because the table can leave the editing state while the stream is
  // still alive.
  FTable->RequireEditing();
  FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].SetBytes(*FOwn);
  FTable->FieldChanged(FFieldNo);
}

size_t TTinyBlobStream::Read(void* buf, size_t len) {
  const TBytes& d = Data();
  if (FPos >= int64_t(d.size())) return 0;
  // With 10 bytes, FPos 8 and len 5, this gives 2.
  size_t n = std::min(len, d.size() - size_t(FPos));
  std::memcpy(buf, d.data() + FPos, n);
  FPos += int64_t(n);
  return n;
}

void TTinyBlobStream::Write(const void* buf, size_t len) {
  TBytes& d = Writable();
  // Writing 4 bytes at position 3 of a 5-byte stream grows it to 7.
  if (size_t(FPos) + len > d.size()) d.resize(size_t(FPos) + len);
  if (len) std::memcpy(d.data() + FPos, buf, len);  // an empty stream has no buffer
  FPos += int64_t(len);
  Publish();
}

void TTinyBlobStream::Truncate() {
  Writable().resize(size_t(FPos));
  Publish();
}

}  // namespace qv
