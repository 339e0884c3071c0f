#include "show/window/decode_ahead.h"

#include <QByteArray>
#include <algorithm>

#include "picture/pool_task.h"

namespace qv {

TDecodeAhead::TDecodeAhead(TMediaCatalogue& catalogue, QSize fitWithin)
    : FCat(catalogue), FFit(fitWithin) {
  // One worker: the GUI thread needs the other core, and pictures come one at a time.
  FPool.setMaxThreadCount(1);
}

TDecodeAhead::~TDecodeAhead() {
  {
    std::lock_guard lock(FMutex);
    for (auto& s : FSlots) s->Cancelled = true;
  }
  WaitPoolIdle(FPool);
}

void TDecodeAhead::Want(const std::vector<int32_t>& positions) {
  std::vector<int32_t> records;
  for (int32_t p : positions) {
    if (p < 0 || size_t(p) >= FCat.ImageOrder.size()) continue;
    const int32_t r = FCat.ImageOrder[size_t(p)];
    if (std::find(records.begin(), records.end(), r) == records.end() &&
        records.size() < kMaxKept - 1)
      records.push_back(r);
  }
  std::vector<int32_t> missing;
  {
    std::lock_guard lock(FMutex);
    // Drop what is no longer wanted; a queued decode of it is skipped.
    std::erase_if(FSlots, [&](const std::shared_ptr<TSlot>& s) {
      const bool keep = s->Record == FTaken ||
                        std::find(records.begin(), records.end(), s->Record) != records.end();
      if (!keep) s->Cancelled = true;
      return !keep;
    });
    for (int32_t r : records)
      if (std::none_of(FSlots.begin(), FSlots.end(), [r](auto& s) { return s->Record == r; }))
        missing.push_back(r);
  }
  for (int32_t r : missing) Start(r);
}

void TDecodeAhead::Start(int32_t record) {
  // The stored file is read here, on the GUI thread: the catalogue's cursor is not
  // safe to use from another thread. LoadImage positions the cursor itself, so moving
  // it here disturbs nothing.
  QByteArray bytes;
  try {
    TTinyTable& db = FCat.ImageDB;
    if (!db.Active()) return;
    db.SetRecNo(record + 1);
    if (db.RecNo() != record + 1) return;
    auto stream = db.CreateBlobStream(db.FieldByName("imagedata"), bmRead);
    const TBytes& data = stream->Bytes();
    bytes = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  } catch (...) {
    return;
  }
  auto slot = std::make_shared<TSlot>();
  slot->Record = record;
  {
    std::lock_guard lock(FMutex);
    FSlots.push_back(slot);
  }
  const QSize fit = FFit;
  StartPoolTask(FPool, [this, slot, bytes = std::move(bytes), fit] {
    {
      std::lock_guard lock(FMutex);
      if (slot->Cancelled) {
        slot->Done = true;
        FChanged.notify_all();
        return;
      }
    }
    TPicture picture = ReadPicture(bytes, fit);
    std::lock_guard lock(FMutex);
    slot->Picture = std::move(picture);
    slot->Done = true;
    FChanged.notify_all();
  });
}

std::optional<TPicture> TDecodeAhead::Take(int32_t record) {
  std::unique_lock lock(FMutex);
  auto it =
      std::find_if(FSlots.begin(), FSlots.end(), [record](auto& s) { return s->Record == record; });
  if (it == FSlots.end()) return std::nullopt;
  std::shared_ptr<TSlot> slot = *it;
  FChanged.wait(lock, [&] { return slot->Done; });
  if (slot->Cancelled) return std::nullopt;
  // The picture taken before this one is not needed any more.
  const int32_t previous = FTaken;
  FTaken = record;
  if (previous != record)
    std::erase_if(FSlots, [&](const std::shared_ptr<TSlot>& s) { return s->Record == previous; });
  return slot->Picture;
}

size_t TDecodeAhead::Kept() const {
  std::lock_guard lock(FMutex);
  return FSlots.size();
}

void TDecodeAhead::WaitIdle() {
  WaitPoolIdle(FPool);
}

}  // namespace qv
