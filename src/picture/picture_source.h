// The picture source: the one road from a stored image to a picture on screen, shared
// by the slideshow and the browser.
//
// A picture is a document keyed by its record in "Images" and its level: fitted (decoded
// no larger than the screen, with the decoder's own downscaling where it has one) or
// full (every pixel, for zoom and the magnifier). Reading the stored file (decrypting,
// inflating) and decoding run on worker threads, each with a reader (and so a cursor) of
// its own. A small cache keeps the documents used last within a byte budget; whole
// pictures larger than the fitted bound have a budget of their own, so that one of them
// (a 24-megapixel photo is 96 MB) never pushes out the fitted pictures decoded ahead.
//
// Windows ask in three ways: Get (the picture now: from the cache, by waiting for the
// worker already at it, or by decoding on the calling thread), Request (a callback on the
// window's thread when it is ready) and Preload (the documents wanted next, most likely
// first; queued work for anything else is dropped, so a seek or a jump cancels what is no
// longer wanted).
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
#include <thread>
#include <vector>

#include "app/picture_facts.h"
#include "app/stored_image.h"

namespace qv {

class TCallReceiver;

enum class TPictureLevel : uint8_t { Fitted, Full };

struct TPictureDocument {
  int32_t Record = -1;
  // Full when Image holds every pixel of the picture (also a small picture decoded for
  // the fitted level).
  TPictureLevel Level = TPictureLevel::Fitted;
  bool Read = false;         // the record could be read
  TStoredImageFacts Stored;  // the record's file name, size and dates
  QImage Image;              // upright; the blank picture when it does not decode
  TPictureFacts Facts;       // of the whole picture (its full upright size)
  int64_t Bytes() const { return int64_t(Image.sizeInBytes()); }
};
using TDocumentPtr = std::shared_ptr<const TPictureDocument>;

struct TPictureWish {
  int32_t Record = -1;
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
    // Worker threads; 0: one fewer than the cores, at least 1 and at most 3.
    int Workers = 0;
  };

  explicit TPictureSource(TOptions options);
  // Drops queued work, waits for the decodes under way and drops their callbacks.
  ~TPictureSource();
  TPictureSource(const TPictureSource&) = delete;
  TPictureSource& operator=(const TPictureSource&) = delete;

  QSize FitWithin() const { return FOptions.FitWithin; }

  // The cached document, or null. A full document serves a fitted wish when no fitted
  // one of the record is cached.
  TDocumentPtr Find(int32_t record, TPictureLevel level) const;
  // The document, now. Never null (a record that cannot be read gives a document with
  // Read false and the blank picture).
  TDocumentPtr Get(int32_t record, TPictureLevel level);
  // Calls ready on this thread once the document is there (at the next turn of the
  // event loop when it is cached already). Dropped by Cancel and by the destructor.
  void Request(int32_t record, TPictureLevel level, std::function<void(TDocumentPtr)> ready);
  // The documents wanted next, most likely first. Missing ones are queued in that order
  // behind the requests; queued work that is neither wished for nor requested is dropped.
  void Preload(const std::vector<TPictureWish>& wishes);
  // Drops every queued job and every pending callback (the cache stays).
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

  void WorkerLoop();
  TDocumentPtr Make(TImageRecordReader& reader, const TPictureWish& wish,
                    const std::function<bool()>& dropped);
  TDocumentPtr FindLocked(const TPictureWish& wish) const;
  void StoreLocked(const TDocumentPtr& doc);
  // Whether the document counts against WholeBudgetBytes.
  bool LargeWhole(const TPictureDocument& doc) const;
  // Drops the documents of one kind used longest ago until that kind keeps to its budget.
  void TrimLocked(bool largeWhole);
  TJobPtr JobLocked(const TPictureWish& wish) const;
  void Deliver(const TJobPtr& job);

  TOptions FOptions;
  std::unique_ptr<TCallReceiver> FContext;  // delivers callbacks on the owner's thread
  TImageRecordReader FOwnReader;      // Get's reader (owner's thread only)

  mutable std::mutex FMutex;
  std::condition_variable FWake;  // workers: work queued or stopping
  std::condition_variable FDone;  // Get, WaitIdle: a job finished
  bool FStop = false;
  std::deque<TJobPtr> FQueue;      // not yet started, in order of urgency
  std::vector<TJobPtr> FRunning;   // under way on a worker
  std::list<TDocumentPtr> FCache;  // most recently used first
  int64_t FCachedBytes = 0;
  int64_t FWholeBytes = 0;  // the part of FCachedBytes held by large whole pictures
  int64_t FDecodes = 0;
  std::vector<std::thread> FWorkers;
};

}  // namespace qv
