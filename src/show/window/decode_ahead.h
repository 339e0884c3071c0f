// Decoding ahead of the slideshow: the pictures the show will want next are read from
// the package on the GUI thread and decoded, fitted to the screen, on a worker thread,
// so that a step only swaps in a ready picture.
//
// At most three decoded pictures are kept (the one taken last and up to two wanted
// ones); wanting other positions drops the rest, and work not yet started for them is
// skipped. Pictures are keyed by their record, so a picture taken is the one the
// catalogue would have loaded for that position.
#pragma once

#include <QSize>
#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/catalogue.h"
#include "picture/picture_reader.h"
#include "show/show_ports.h"

namespace qv {

class TDecodeAhead : public TShowPrefetch {
 public:
  // catalogue is borrowed and must outlive this object; it is used on the GUI thread
  // only (its ImageDB cursor reads the stored files). fitWithin: the screen's size in
  // device pixels.
  TDecodeAhead(TMediaCatalogue& catalogue, QSize fitWithin);
  // Waits for the decode in progress, if any.
  ~TDecodeAhead() override;

  // Positions of the play order, most likely first. GUI thread only.
  void Want(const std::vector<int32_t>& positions) override;
  // The picture of a record (0-based record number) when it is decoded or being
  // decoded (then this waits for it); nothing when it was never wanted. GUI thread.
  std::optional<TPicture> Take(int32_t record);
  // Decoded or in progress: for tests and benchmarks.
  size_t Kept() const;
  // Blocks until no decode is running (tests, benchmarks).
  void WaitIdle();

  static constexpr size_t kMaxKept = 3;

 private:
  struct TSlot {
    int32_t Record = -1;
    bool Done = false;
    bool Cancelled = false;
    TPicture Picture;
  };
  void Start(int32_t record);

  TMediaCatalogue& FCat;
  QSize FFit;
  QThreadPool FPool;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::shared_ptr<TSlot>> FSlots;  // guarded by FMutex
  int32_t FTaken = -1;                         // the record taken last
};

}  // namespace qv
