// The picture source: the one road from a stored image to a picture on screen, shared
// by the slideshow and the browser, and the maker's own for its grid and previews.
//
// A picture is a document keyed by a picture key (a record of the open package's
// "Images", a file on disk, or a record of another show's package) and its level: fitted
// (decoded no larger than the screen, with the decoder's own downscaling where it has
// one), full (every pixel, for zoom and the magnifier) or thumbnail (the record's stored
// thumbnail when the open package has one, otherwise the picture decoded within the
// thumbnail bound). Reading the stored file (decrypting, inflating; a record of another
// show checked against the SHA-256 its key names) and decoding run on worker threads,
// each with readers (and so cursors) of its own. A small cache keeps the documents used
// last within a byte budget; whole pictures larger than the fitted bound and thumbnails
// have budgets of their own, so that neither a 24-megapixel photo (96 MB) nor a strip of
// a thousand thumbnails ever pushes out the fitted pictures decoded ahead.
//
// Windows ask in three ways: Get (the picture now: from the cache, by waiting for the
// worker already at it, or by decoding on the calling thread), Request (a callback on the
// window's thread when it is ready) and Preload (the documents wanted next, most likely
// first; queued work for anything else is dropped, so a seek or a jump cancels what is no
// longer wanted). Thumbnail requests wait in a queue of their own behind the fitted and
// full work (requests and preloads), in the order asked (one asked again goes first);
// Preload leaves them alone. Besides the general workers, thumbnail workers take
// thumbnail work only, so a strip fills while the general workers decode ahead.
//
// Every public member is called on the thread that made the source (the window's
// thread); callbacks arrive there too, never after the source is gone.
#pragma once

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/picture_facts.h"
#include "app/stored_image.h"

namespace qv {

class TCallReceiver;

enum class TPictureLevel : uint8_t { Fitted, Full, Thumbnail };

// Names a picture: a record (0-based) of the open package's "Images" (made implicitly
// from a record number), a file on disk, or a record of another show's package, whose
// bytes must have the SHA-256 named when one is.
struct TPictureKey {
  enum class TKind : uint8_t { Record, File, ShowRecord };
  TKind Kind = TKind::Record;
  int32_t Record = -1;  // Record, ShowRecord
  std::string Path;     // File
  TPackageRef Show;     // ShowRecord
  std::string Sha256;   // ShowRecord: hexadecimal, "" for none

  TPictureKey() = default;
  TPictureKey(int32_t record) : Record(record) {}  // NOLINT: a record is a key
  static TPictureKey OfFile(std::string path);
  static TPictureKey OfShowRecord(TPackageRef show, int32_t record, std::string sha256 = {});
  // Whether the key can name a picture at all (a record number from 0, a path).
  bool Valid() const { return Kind == TKind::File ? !Path.empty() : Record >= 0; }
  bool operator==(const TPictureKey&) const = default;
};

struct TPictureDocument {
  TPictureKey Key;
  int32_t Record = -1;  // Key.Record: the record in its package (-1 for a file)
  // Full when Image holds every pixel of the picture (also a small picture decoded for
  // the fitted level). A thumbnail stays Thumbnail.
  TPictureLevel Level = TPictureLevel::Fitted;
  bool Read = false;                          // the record (or file) could be read
  TReadFailure Failure = TReadFailure::None;  // why not
  std::string FailureText;                    // the engine's or the system's words for it
  // The record's file name, size and dates (a file: its path, size and modification
  // time; a stored thumbnail: the "Thumbs" record's name and stored file size).
  TStoredImageFacts Stored;
  QImage Image;  // upright; the blank picture when it does not decode
  // Of the whole picture (its full upright size). From a stored thumbnail: decoded, with
  // the size its record gives (the thumbnail's own when it gives none), nothing more.
  TPictureFacts Facts;
  int64_t Bytes() const { return int64_t(Image.sizeInBytes()); }
};
using TDocumentPtr = std::shared_ptr<const TPictureDocument>;

struct TPictureWish {
  TPictureKey Key;
  TPictureLevel Level = TPictureLevel::Fitted;
  bool operator==(const TPictureWish&) const = default;
};

class TPictureSource {
 public:
  struct TOptions {
    TPackageRef Package;
    // The fitted level's bound in device pixels; empty: the fitted level is full size.
    QSize FitWithin;
    // The cache's budget for fitted documents (and whole ones no larger than the fitted
    // bound); the one used last is kept even when it alone is larger.
    int64_t BudgetBytes = 96LL << 20;
    // The budget for whole pictures larger than the fitted bound, the same way.
    int64_t WholeBudgetBytes = 96LL << 20;
    // The thumbnail level's bound (empty: the default), and the budget for thumbnails.
    // The default is the picture box of the browser's strip, so that its thumbnails
    // arrive at the size it draws them.
    QSize ThumbnailWithin = QSize(120, 90);
    int64_t ThumbnailBudgetBytes = 16LL << 20;
    // Worker threads; 0: one fewer than the cores, at least 1 and at most 3.
    int Workers = 0;
    // Threads that take thumbnail work only, besides the workers.
    int ThumbnailWorkers = 1;
  };

  explicit TPictureSource(TOptions options);
  // Drops queued work, waits for the decodes under way and drops their callbacks.
  ~TPictureSource();
  TPictureSource(const TPictureSource&) = delete;
  TPictureSource& operator=(const TPictureSource&) = delete;

  QSize FitWithin() const { return FOptions.FitWithin; }
  QSize ThumbnailWithin() const { return FOptions.ThumbnailWithin; }

  // The cached document, or null. A full document serves a fitted wish when no fitted
  // one of the key is cached; a thumbnail wish is served by a thumbnail only.
  TDocumentPtr Find(const TPictureKey& key, TPictureLevel level) const;
  // The document, now. Never null (a key that cannot be read gives a document with
  // Read false and the blank picture).
  TDocumentPtr Get(const TPictureKey& key, TPictureLevel level);
  // Calls ready on this thread once the document is there (at the next turn of the
  // event loop when it is cached already). Dropped by Cancel and by the destructor.
  void Request(const TPictureKey& key, TPictureLevel level,
               std::function<void(TDocumentPtr)> ready);
  // The fitted and full documents wanted next, most likely first (thumbnail wishes are
  // ignored). Missing ones are queued in that order behind the requests; queued fitted
  // and full work that is neither wished for nor requested is dropped.
  void Preload(const std::vector<TPictureWish>& wishes);
  // Drops every queued job, thumbnails included, and every pending callback (the cache
  // stays).
  void Cancel();
  // Empties the cache (a window closed).
  void Clear();
  // Blocks until no work is queued or under way (tests, benchmarks).
  void WaitIdle();

  int64_t CachedBytes() const;
  // Documents made so far (by the workers and by Get), for tests and benchmarks.
  int64_t Decodes() const;

 private:
  struct TJob {
    TPictureWish Wish;
    bool Running = false;
    bool Done = false;
    bool Dropped = false;
    bool Requested = false;  // carries callbacks: not dropped by Preload
    std::vector<std::function<void(TDocumentPtr)>> Callbacks;
    TDocumentPtr Result;
  };
  using TJobPtr = std::shared_ptr<TJob>;

  struct TReaders;
  // What a cached document counts against.
  enum class TBudget : uint8_t { Fitted, LargeWhole, Thumbnail };

  void WorkerLoop(bool thumbnailsOnly);
  TDocumentPtr Make(TReaders& readers, const TPictureWish& wish,
                    const std::function<bool()>& dropped);
  TDocumentPtr FindLocked(const TPictureWish& wish) const;
  void StoreLocked(const TDocumentPtr& doc);
  TBudget BudgetOf(const TPictureDocument& doc) const;
  // Drops the documents of one kind used longest ago until that kind keeps to its budget.
  void TrimLocked(TBudget kind);
  TJobPtr JobLocked(const TPictureWish& wish) const;
  void Deliver(const TJobPtr& job);

  TOptions FOptions;
  std::unique_ptr<TCallReceiver> FContext;  // delivers callbacks on the owner's thread
  std::unique_ptr<TReaders> FOwnReaders;    // Get's readers (owner's thread only)

  mutable std::mutex FMutex;
  std::condition_variable FWake;  // workers: work queued or stopping
  std::condition_variable FDone;  // Get, WaitIdle: a job finished
  bool FStop = false;
  std::deque<TJobPtr> FQueue;       // fitted and full, not yet started, by urgency
  std::deque<TJobPtr> FThumbQueue;  // thumbnails, not yet started, by urgency
  std::vector<TJobPtr> FRunning;    // under way on a worker
  std::list<TDocumentPtr> FCache;   // most recently used first
  int64_t FCachedBytes = 0;
  int64_t FBudgetBytes[3] = {0, 0, 0};  // FCachedBytes by TBudget
  int64_t FDecodes = 0;
  std::vector<std::thread> FWorkers;
};

}  // namespace qv
