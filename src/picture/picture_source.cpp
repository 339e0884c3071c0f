#include "picture/picture_source.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

#include "base/failure_guard.h"
#include "picture/picture_reader.h"
#include "picture/pool_task.h"

namespace qv {

namespace {

int WorkerCount(int asked) {
  if (asked > 0) return asked;
  // The window's thread keeps a core of its own for painting and transitions.
  const int cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

// The format the image view draws from: converting here keeps a large conversion off
// the window's thread.
QImage ForDisplay(QImage image) {
  const QImage::Format f =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != f) image = image.convertToFormat(f);
  return image;
}

}  // namespace

TPictureSource::TPictureSource(TOptions options)
    : FOptions(std::move(options)),
      FContext(std::make_unique<TCallReceiver>()),
      FOwnReader(FOptions.Package) {
  const int n = WorkerCount(FOptions.Workers);
  for (int i = 0; i < n; ++i) FWorkers.emplace_back([this] { WorkerLoop(); });
}

TPictureSource::~TPictureSource() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
    for (auto& job : FQueue) job->Dropped = true;
    FQueue.clear();
    for (auto& job : FRunning) {
      job->Dropped = true;
      job->Callbacks.clear();
    }
  }
  FWake.notify_all();
  for (auto& t : FWorkers) t.join();
  // Callbacks already posted die with their context, unseen.
  FContext.reset();
}

// ---------------------------------------------------------------- making documents

TDocumentPtr TPictureSource::Make(TImageRecordReader& reader, const TPictureWish& wish,
                                  const std::function<bool()>& dropped) {
  auto doc = std::make_shared<TPictureDocument>();
  doc->Record = wish.Record;
  TStoredImage stored;
  doc->Read = reader.Read(wish.Record, stored);
  doc->Stored = stored.Facts;
  if (dropped()) return nullptr;
  if (doc->Read) {
    const QSize fit = wish.Level == TPictureLevel::Fitted ? FOptions.FitWithin : QSize();
    TPicture picture = ReadPicture(stored.Data, fit);
    stored.Data = TBytes();  // the stored bytes are not needed past the decode
    doc->Image = ForDisplay(std::move(picture.Image));
    doc->Facts = std::move(picture.Facts);
  }
  if (doc->Image.isNull()) doc->Image = ForDisplay(BlankPicture());
  // Nothing more is to be had from a picture decoded whole or not decodable at all.
  const bool whole =
      !doc->Facts.Decoded || doc->Image.size() == QSize(doc->Facts.Width, doc->Facts.Height);
  doc->Level = whole ? TPictureLevel::Full : wish.Level;
  return doc;
}

void TPictureSource::WorkerLoop() {
  TImageRecordReader reader(FOptions.Package);
  for (;;) {
    TJobPtr job;
    {
      std::unique_lock lock(FMutex);
      FWake.wait(lock, [&] { return FStop || !FQueue.empty(); });
      if (FStop) return;
      job = FQueue.front();
      FQueue.pop_front();
      job->Running = true;
      FRunning.push_back(job);
    }
    // Out of memory on a huge picture: the job simply yields nothing.
    TDocumentPtr doc = SwallowFailuresOr(TDocumentPtr(), "picture worker", [&] {
      return Make(reader, job->Wish, [&] {
        std::lock_guard lock(FMutex);
        return job->Dropped;
      });
    });
    bool deliver = false;
    {
      std::lock_guard lock(FMutex);
      std::erase(FRunning, job);
      job->Running = false;
      job->Done = true;
      job->Result = doc;
      if (doc) {
        StoreLocked(doc);
        ++FDecodes;
      }
      deliver = doc && !job->Callbacks.empty() && !FStop;
    }
    FDone.notify_all();
    if (deliver)
      PostCall(FContext.get(), [this, job] { Deliver(job); });
  }
}

void TPictureSource::Deliver(const TJobPtr& job) {
  std::vector<std::function<void(TDocumentPtr)>> callbacks;
  TDocumentPtr doc;
  {
    std::lock_guard lock(FMutex);
    callbacks.swap(job->Callbacks);
    doc = job->Result;
  }
  if (!doc) return;
  for (auto& cb : callbacks) cb(doc);
}

// ---------------------------------------------------------------- cache

TDocumentPtr TPictureSource::FindLocked(const TPictureWish& wish) const {
  auto& cache = const_cast<std::list<TDocumentPtr>&>(FCache);
  // The document of the level wished for first; a whole one serves a fitted wish too.
  auto found = std::find_if(cache.begin(), cache.end(), [&](const TDocumentPtr& d) {
    return d->Record == wish.Record && d->Level == wish.Level;
  });
  if (found == cache.end())
    found = std::find_if(cache.begin(), cache.end(), [&](const TDocumentPtr& d) {
      return d->Record == wish.Record && d->Level == TPictureLevel::Full;
    });
  if (found == cache.end()) return nullptr;
  cache.splice(cache.begin(), cache, found);  // used now
  return cache.front();
}

bool TPictureSource::LargeWhole(const TPictureDocument& doc) const {
  const QSize fit = FOptions.FitWithin;
  return doc.Level == TPictureLevel::Full && fit.isValid() && !fit.isEmpty() &&
         (doc.Image.width() > fit.width() || doc.Image.height() > fit.height());
}

void TPictureSource::StoreLocked(const TDocumentPtr& doc) {
  // A document replaces one of the same record and level; a whole picture no larger than
  // the fitted bound replaces the fitted one too. A large whole picture leaves the fitted
  // copy in place: it is small, and outlives the whole one in the cache.
  const bool large = LargeWhole(*doc);
  for (auto it = FCache.begin(); it != FCache.end();) {
    const TDocumentPtr& d = *it;
    if (d->Record == doc->Record &&
        (d->Level == doc->Level || (doc->Level == TPictureLevel::Full && !large))) {
      FCachedBytes -= d->Bytes();
      if (LargeWhole(*d)) FWholeBytes -= d->Bytes();
      it = FCache.erase(it);
    } else {
      ++it;
    }
  }
  FCache.push_front(doc);
  FCachedBytes += doc->Bytes();
  if (large) FWholeBytes += doc->Bytes();
  TrimLocked(large);
}

void TPictureSource::TrimLocked(bool largeWhole) {
  const int64_t budget = largeWhole ? FOptions.WholeBudgetBytes : FOptions.BudgetBytes;
  auto kindBytes = [&] { return largeWhole ? FWholeBytes : FCachedBytes - FWholeBytes; };
  auto ofKind = [&](const TDocumentPtr& d) { return LargeWhole(*d) == largeWhole; };
  while (kindBytes() > budget) {
    auto oldest = std::find_if(FCache.rbegin(), FCache.rend(), ofKind);
    auto newest = std::find_if(FCache.begin(), FCache.end(), ofKind);
    if (oldest == FCache.rend() || *oldest == *newest) break;  // the last used stays
    FCachedBytes -= (*oldest)->Bytes();
    if (largeWhole) FWholeBytes -= (*oldest)->Bytes();
    FCache.erase(std::next(oldest).base());
  }
}

TPictureSource::TJobPtr TPictureSource::JobLocked(const TPictureWish& wish) const {
  for (const auto& j : FRunning)
    if (j->Wish == wish && !j->Dropped) return j;
  for (const auto& j : FQueue)
    if (j->Wish == wish) return j;
  return nullptr;
}

TDocumentPtr TPictureSource::Find(int32_t record, TPictureLevel level) const {
  std::lock_guard lock(FMutex);
  return FindLocked({record, level});
}

int64_t TPictureSource::CachedBytes() const {
  std::lock_guard lock(FMutex);
  return FCachedBytes;
}

int64_t TPictureSource::Decodes() const {
  std::lock_guard lock(FMutex);
  return FDecodes;
}

void TPictureSource::Clear() {
  std::lock_guard lock(FMutex);
  FCache.clear();
  FCachedBytes = 0;
  FWholeBytes = 0;
}

// ---------------------------------------------------------------- asking

TDocumentPtr TPictureSource::Get(int32_t record, TPictureLevel level) {
  const TPictureWish wish{record, level};
  TJobPtr taken;
  {
    std::unique_lock lock(FMutex);
    if (TDocumentPtr d = FindLocked(wish)) return d;
    if (TJobPtr job = JobLocked(wish)) {
      if (job->Running) {
        FDone.wait(lock, [&] { return job->Done; });
        if (job->Result) return job->Result;
      } else {
        // Not started yet: made here at once rather than behind other work.
        std::erase(FQueue, job);
        taken = job;
      }
    }
  }
  TDocumentPtr doc = SwallowFailuresOr(
      TDocumentPtr(), "Get", [&] { return Make(FOwnReader, wish, [] { return false; }); });
  if (!doc) {
    auto blank = std::make_shared<TPictureDocument>();
    blank->Record = record;
    blank->Image = ForDisplay(BlankPicture());
    blank->Level = TPictureLevel::Full;
    doc = blank;
  }
  bool deliver = false;
  {
    std::lock_guard lock(FMutex);
    StoreLocked(doc);
    ++FDecodes;
    if (taken) {
      taken->Done = true;
      taken->Result = doc;
      deliver = !taken->Callbacks.empty();
    }
  }
  if (deliver)
    PostCall(FContext.get(), [this, taken] { Deliver(taken); });
  return doc;
}

void TPictureSource::Request(int32_t record, TPictureLevel level,
                             std::function<void(TDocumentPtr)> ready) {
  const TPictureWish wish{record, level};
  {
    std::lock_guard lock(FMutex);
    if (TDocumentPtr d = FindLocked(wish)) {
      // Delivered at the next turn of the loop, like every other answer, so a caller
      // never finds itself called back from inside its own request.
      auto job = std::make_shared<TJob>();
      job->Wish = wish;
      job->Done = true;
      job->Result = d;
      job->Requested = true;
      job->Callbacks.push_back(std::move(ready));
      PostCall(FContext.get(), [this, job] { Deliver(job); });
      return;
    }
    TJobPtr job = JobLocked(wish);
    if (!job) {
      job = std::make_shared<TJob>();
      job->Wish = wish;
    } else if (!job->Running) {
      std::erase(FQueue, job);
    }
    job->Requested = true;
    job->Dropped = false;
    job->Callbacks.push_back(std::move(ready));
    if (!job->Running) FQueue.push_front(job);
  }
  FWake.notify_one();
}

void TPictureSource::Preload(const std::vector<TPictureWish>& wishes) {
  {
    std::lock_guard lock(FMutex);
    auto wished = [&](const TPictureWish& w) {
      return std::find(wishes.begin(), wishes.end(), w) != wishes.end();
    };
    // Requests keep their place at the front; then the wishes, most likely first.
    std::deque<TJobPtr> queue;
    for (auto& j : FQueue)
      if (j->Requested) queue.push_back(j);
    for (const TPictureWish& w : wishes) {
      if (w.Record < 0 || FindLocked(w)) continue;
      auto running = std::find_if(FRunning.begin(), FRunning.end(),
                                  [&](const TJobPtr& j) { return j->Wish == w; });
      if (running != FRunning.end()) {
        (*running)->Dropped = false;
        continue;
      }
      if (std::any_of(queue.begin(), queue.end(), [&](const TJobPtr& j) { return j->Wish == w; }))
        continue;
      auto old = std::find_if(FQueue.begin(), FQueue.end(),
                              [&](const TJobPtr& j) { return j->Wish == w; });
      if (old != FQueue.end()) {
        queue.push_back(*old);
      } else {
        auto job = std::make_shared<TJob>();
        job->Wish = w;
        queue.push_back(job);
      }
    }
    for (auto& j : FQueue)
      if (std::find(queue.begin(), queue.end(), j) == queue.end()) j->Dropped = true;
    // Work under way that is no longer wanted stops before its decode.
    for (auto& j : FRunning)
      if (!j->Requested && !wished(j->Wish)) j->Dropped = true;
    FQueue.swap(queue);
  }
  FWake.notify_all();
}

void TPictureSource::Cancel() {
  {
    std::lock_guard lock(FMutex);
    for (auto& j : FQueue) j->Dropped = true;
    FQueue.clear();
    for (auto& j : FRunning) {
      j->Dropped = true;
      j->Requested = false;
      j->Callbacks.clear();
    }
  }
}

void TPictureSource::WaitIdle() {
  std::unique_lock lock(FMutex);
  FDone.wait(lock, [&] { return FQueue.empty() && FRunning.empty(); });
}

}  // namespace qv
