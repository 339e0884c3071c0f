#include "picture/picture_source.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImageReader>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "base/date_time.h"
#include "base/failure_guard.h"
#include "base/file_util.h"
#include "picture/picture_reader.h"
#include "picture/pool_task.h"
#include "view/fit_rule.h"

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

// A stored thumbnail within bound: Qt's own reader (turning JPEG and TIFF upright) serves
// the usual formats without reading metadata nobody shows; the picture reader takes the
// rest. Null when it does not decode.
QImage DecodeStoredThumbnail(const TBytes& data, QSize bound) {
  QImage picture;
  {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    picture = reader.read();
  }
  if (picture.isNull()) {
    TPicture pic = ReadPicture(data, bound);
    if (!pic.Facts.Decoded) return {};
    picture = std::move(pic.Image);
  }
  // Rounded by the rule the decoders use, so a strip that scales it again to its own box
  // arrives at the size it would give the thumbnail itself; without a filter, as the
  // strip has always drawn them (a stored thumbnail is small already).
  const TPixelSize fit =
      FittedSize(picture.width(), picture.height(), bound.width(), bound.height());
  if (fit.Width != picture.width() || fit.Height != picture.height())
    picture =
        picture.scaled(fit.Width, fit.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return picture;
}

// A thumbnail's format: opaque ones need no alpha, a quarter less memory for a strip of
// a thousand (and nothing left for the window's thread to convert).
QImage ForThumbnail(const QImage& image) {
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB888);
}

}  // namespace

TPictureKey TPictureKey::OfFile(std::string path) {
  TPictureKey key;
  key.Kind = TKind::File;
  key.Path = std::move(path);
  return key;
}

TPictureKey TPictureKey::OfShowRecord(TPackageRef show, int32_t record, std::string sha256) {
  TPictureKey key;
  key.Kind = TKind::ShowRecord;
  key.Show = std::move(show);
  key.Record = record;
  key.Sha256 = std::move(sha256);
  return key;
}

// The readers of one thread: the open package's, and one per other show read so far
// (record numbers there count the records as they lie in the file, as a show's items
// name them).
struct TPictureSource::TReaders {
  explicit TReaders(const TPackageRef& own) : Own(own) {}
  TImageRecordReader& Of(const TPictureKey& key) {
    if (key.Kind != TPictureKey::TKind::ShowRecord) return Own;
    std::unique_ptr<TImageRecordReader>& r = Shows[key.Show];
    if (!r) r = std::make_unique<TImageRecordReader>(key.Show, true);
    return *r;
  }
  // A show that could not be read is opened afresh next time (a password added to the
  // session since, a file put back).
  void Forget(const TPictureKey& key) {
    if (key.Kind == TPictureKey::TKind::ShowRecord) Shows.erase(key.Show);
  }
  TImageRecordReader Own;
  std::map<TPackageRef, std::unique_ptr<TImageRecordReader>> Shows;
};

TPictureSource::TPictureSource(TOptions options)
    : FOptions(std::move(options)),
      FContext(std::make_unique<TCallReceiver>()),
      FOwnReaders(std::make_unique<TReaders>(FOptions.Package)) {
  if (FOptions.ThumbnailWithin.isEmpty()) FOptions.ThumbnailWithin = TOptions().ThumbnailWithin;
  const int n = WorkerCount(FOptions.Workers);
  for (int i = 0; i < n; ++i) FWorkers.emplace_back([this] { WorkerLoop(false); });
  for (int i = 0; i < FOptions.ThumbnailWorkers; ++i)
    FWorkers.emplace_back([this] { WorkerLoop(true); });
}

TPictureSource::~TPictureSource() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
    for (auto* queue : {&FQueue, &FThumbQueue}) {
      for (auto& job : *queue) job->Dropped = true;
      queue->clear();
    }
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

TDocumentPtr TPictureSource::Make(TReaders& readers, const TPictureWish& wish,
                                  const std::function<bool()>& dropped) {
  const TPictureKey& key = wish.Key;
  auto doc = std::make_shared<TPictureDocument>();
  doc->Key = key;
  doc->Record = key.Kind == TPictureKey::TKind::File ? -1 : key.Record;
  const bool thumbnail = wish.Level == TPictureLevel::Thumbnail;

  // The open package's own thumbnail of the record, when it stored one that decodes.
  if (thumbnail && key.Kind == TPictureKey::TKind::Record) {
    TStoredThumbnail stored;
    if (readers.Own.ReadThumbnail(key.Record, stored) && !stored.Data.empty()) {
      if (dropped()) return nullptr;
      QImage image = DecodeStoredThumbnail(stored.Data, FOptions.ThumbnailWithin);
      if (!image.isNull()) {
        doc->Level = TPictureLevel::Thumbnail;
        doc->Read = true;
        doc->Stored.FileName = stored.FileName;
        doc->Stored.FileSize = stored.FileSize;
        doc->Image = ForThumbnail(image);
        doc->Facts.Decoded = true;
        const bool sized = stored.Width > 0 && stored.Height > 0;
        doc->Facts.Width = sized ? stored.Width : doc->Image.width();
        doc->Facts.Height = sized ? stored.Height : doc->Image.height();
        return doc;
      }
    }
  }

  TBytes bytes;
  if (key.Kind == TPictureKey::TKind::File) {
    doc->Stored.FileName = key.Path;
    struct stat st;
    if (::stat(key.Path.c_str(), &st) != 0) {
      doc->Failure = TReadFailure::Unreadable;
      doc->FailureText = std::strerror(errno);
    } else {
      doc->Stored.FileDateTime = UnixToDateTime(st.st_mtime);
      try {
        bytes = ReadWholeFile(key.Path);
        doc->Read = true;
        doc->Stored.FileSize = int64_t(bytes.size());
      } catch (const std::exception& e) {
        doc->Failure = TReadFailure::Unreadable;
        doc->FailureText = e.what();
      }
    }
  } else if (key.Valid()) {
    TImageRecordReader& reader = readers.Of(key);
    TStoredImage stored;
    doc->Read = reader.Read(key.Record, stored, key.Sha256);
    doc->Failure = reader.Failure();
    doc->FailureText = reader.FailureText();
    doc->Stored = stored.Facts;
    bytes = std::move(stored.Data);
    if (!doc->Read && doc->Failure != TReadFailure::NoRecord) readers.Forget(key);
  } else {
    doc->Failure = TReadFailure::NoRecord;
  }
  if (dropped()) return nullptr;
  if (doc->Read) {
    const QSize fit = wish.Level == TPictureLevel::Fitted ? FOptions.FitWithin
                      : thumbnail                         ? FOptions.ThumbnailWithin
                                                          : QSize();
    TPicture picture = ReadPicture(bytes, fit);
    bytes = TBytes();  // the stored bytes are not needed past the decode
    doc->Image = thumbnail ? ForThumbnail(picture.Image) : ForDisplay(std::move(picture.Image));
    doc->Facts = std::move(picture.Facts);
  }
  if (doc->Image.isNull()) doc->Image = ForDisplay(BlankPicture());
  // Nothing more is to be had from a picture decoded whole or not decodable at all.
  const bool whole =
      !doc->Facts.Decoded || doc->Image.size() == QSize(doc->Facts.Width, doc->Facts.Height);
  doc->Level = thumbnail ? TPictureLevel::Thumbnail : whole ? TPictureLevel::Full : wish.Level;
  return doc;
}

void TPictureSource::WorkerLoop(bool thumbnailsOnly) {
  TReaders readers(FOptions.Package);
  for (;;) {
    TJobPtr job;
    {
      std::unique_lock lock(FMutex);
      FWake.wait(lock, [&] {
        return FStop || !FThumbQueue.empty() || (!thumbnailsOnly && !FQueue.empty());
      });
      if (FStop) return;
      // Fitted and full work first; thumbnails when there is none.
      std::deque<TJobPtr>& queue = !thumbnailsOnly && !FQueue.empty() ? FQueue : FThumbQueue;
      job = queue.front();
      queue.pop_front();
      job->Running = true;
      FRunning.push_back(job);
    }
    // Out of memory on a huge picture: the job simply yields nothing.
    TDocumentPtr doc = SwallowFailuresOr(TDocumentPtr(), "picture worker", [&] {
      return Make(readers, job->Wish, [&] {
        std::lock_guard lock(FMutex);
        return job->Dropped;
      });
    });
    bool deliver = false;
    {
      std::lock_guard lock(FMutex);
      job->Done = true;
      job->Result = doc;
      if (doc) {
        StoreLocked(doc);
        ++FDecodes;
      }
      deliver = doc && !job->Callbacks.empty() && !FStop;
    }
    if (deliver) PostCall(FContext.get(), [this, job] { Deliver(job); });
    // The job counts as under way until its answer is posted, so that WaitIdle's caller
    // finds the answer in the event queue.
    {
      std::lock_guard lock(FMutex);
      std::erase(FRunning, job);
      job->Running = false;
    }
    FDone.notify_all();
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
    return d->Level == wish.Level && d->Key == wish.Key;
  });
  if (found == cache.end() && wish.Level == TPictureLevel::Fitted)
    found = std::find_if(cache.begin(), cache.end(), [&](const TDocumentPtr& d) {
      return d->Level == TPictureLevel::Full && d->Key == wish.Key;
    });
  if (found == cache.end()) return nullptr;
  cache.splice(cache.begin(), cache, found);  // used now
  return cache.front();
}

TPictureSource::TBudget TPictureSource::BudgetOf(const TPictureDocument& doc) const {
  if (doc.Level == TPictureLevel::Thumbnail) return TBudget::Thumbnail;
  const QSize fit = FOptions.FitWithin;
  const bool large = doc.Level == TPictureLevel::Full && fit.isValid() && !fit.isEmpty() &&
                     (doc.Image.width() > fit.width() || doc.Image.height() > fit.height());
  return large ? TBudget::LargeWhole : TBudget::Fitted;
}

void TPictureSource::StoreLocked(const TDocumentPtr& doc) {
  // A document replaces one of the same key and level; a whole picture no larger than
  // the fitted bound replaces the fitted one too. A large whole picture leaves the fitted
  // copy in place: it is small, and outlives the whole one in the cache.
  const TBudget kind = BudgetOf(*doc);
  const bool replacesFitted = doc->Level == TPictureLevel::Full && kind == TBudget::Fitted;
  for (auto it = FCache.begin(); it != FCache.end();) {
    const TDocumentPtr& d = *it;
    if (d->Key == doc->Key &&
        (d->Level == doc->Level || (replacesFitted && d->Level == TPictureLevel::Fitted))) {
      FCachedBytes -= d->Bytes();
      FBudgetBytes[int(BudgetOf(*d))] -= d->Bytes();
      it = FCache.erase(it);
    } else {
      ++it;
    }
  }
  FCache.push_front(doc);
  FCachedBytes += doc->Bytes();
  FBudgetBytes[int(kind)] += doc->Bytes();
  TrimLocked(kind);
}

void TPictureSource::TrimLocked(TBudget kind) {
  const int64_t budget = kind == TBudget::LargeWhole  ? FOptions.WholeBudgetBytes
                         : kind == TBudget::Thumbnail ? FOptions.ThumbnailBudgetBytes
                                                      : FOptions.BudgetBytes;
  int64_t& bytes = FBudgetBytes[int(kind)];
  auto ofKind = [&](const TDocumentPtr& d) { return BudgetOf(*d) == kind; };
  while (bytes > budget) {
    auto oldest = std::find_if(FCache.rbegin(), FCache.rend(), ofKind);
    auto newest = std::find_if(FCache.begin(), FCache.end(), ofKind);
    if (oldest == FCache.rend() || *oldest == *newest) break;  // the last used stays
    FCachedBytes -= (*oldest)->Bytes();
    bytes -= (*oldest)->Bytes();
    FCache.erase(std::next(oldest).base());
  }
}

TPictureSource::TJobPtr TPictureSource::JobLocked(const TPictureWish& wish) const {
  for (const auto& j : FRunning)
    if (j->Wish == wish && !j->Dropped && !j->Done) return j;
  for (const auto* queue : {&FQueue, &FThumbQueue})
    for (const auto& j : *queue)
      if (j->Wish == wish) return j;
  return nullptr;
}

TDocumentPtr TPictureSource::Find(const TPictureKey& key, TPictureLevel level) const {
  std::lock_guard lock(FMutex);
  return FindLocked({key, level});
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
  for (int64_t& b : FBudgetBytes) b = 0;
}

// ---------------------------------------------------------------- asking

TDocumentPtr TPictureSource::Get(const TPictureKey& key, TPictureLevel level) {
  const TPictureWish wish{key, level};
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
        std::erase(FThumbQueue, job);
        taken = job;
      }
    }
  }
  TDocumentPtr doc = SwallowFailuresOr(
      TDocumentPtr(), "Get", [&] { return Make(*FOwnReaders, wish, [] { return false; }); });
  if (!doc) {
    auto blank = std::make_shared<TPictureDocument>();
    blank->Key = key;
    blank->Record = key.Kind == TPictureKey::TKind::File ? -1 : key.Record;
    blank->Image = ForDisplay(BlankPicture());
    blank->Level = level == TPictureLevel::Thumbnail ? level : TPictureLevel::Full;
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
  if (deliver) PostCall(FContext.get(), [this, taken] { Deliver(taken); });
  return doc;
}

void TPictureSource::Request(const TPictureKey& key, TPictureLevel level,
                             std::function<void(TDocumentPtr)> ready) {
  const TPictureWish wish{key, level};
  const bool thumbnail = level == TPictureLevel::Thumbnail;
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
    std::deque<TJobPtr>& queue = thumbnail ? FThumbQueue : FQueue;
    TJobPtr job = JobLocked(wish);
    const bool fresh = !job;
    if (fresh) {
      job = std::make_shared<TJob>();
      job->Wish = wish;
    } else if (!job->Running) {
      std::erase(queue, job);
    }
    job->Requested = true;
    job->Dropped = false;
    job->Callbacks.push_back(std::move(ready));
    // Requests for the screen go first; thumbnails keep the order they were asked in,
    // and one asked again is wanted now.
    if (!job->Running) {
      if (thumbnail && fresh)
        queue.push_back(job);
      else
        queue.push_front(job);
    }
  }
  FWake.notify_all();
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
      if (!w.Key.Valid() || w.Level == TPictureLevel::Thumbnail || FindLocked(w)) continue;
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
    // Work under way that is no longer wanted stops before its decode; thumbnails are
    // not this call's business.
    for (auto& j : FRunning)
      if (!j->Requested && !wished(j->Wish) && j->Wish.Level != TPictureLevel::Thumbnail)
        j->Dropped = true;
    FQueue.swap(queue);
  }
  FWake.notify_all();
}

void TPictureSource::Cancel() {
  {
    std::lock_guard lock(FMutex);
    for (auto* queue : {&FQueue, &FThumbQueue}) {
      for (auto& j : *queue) j->Dropped = true;
      queue->clear();
    }
    for (auto& j : FRunning) {
      j->Dropped = true;
      j->Requested = false;
      j->Callbacks.clear();
    }
  }
}

void TPictureSource::WaitIdle() {
  std::unique_lock lock(FMutex);
  FDone.wait(lock, [&] { return FQueue.empty() && FThumbQueue.empty() && FRunning.empty(); });
}

}  // namespace qv
