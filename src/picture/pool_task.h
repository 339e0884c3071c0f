// Starting work on a QThreadPool so that ThreadSanitizer sees the hand-off.
//
// The task object is made here, by our code, before the hand-off; Qt then passes only
// its pointer to the pool thread, which runs it after the take-over (see
// base/thread_handover.h). A lambda given to QThreadPool::start directly would be
// copied into Qt's own wrapper after any point we could mark. Qt deletes the task after
// it ran, on the pool thread; the work itself (and what it captured) is gone before the
// hand-back that WaitPoolIdle takes over.
#pragma once

#include <QRunnable>
#include <QThreadPool>
#include <optional>
#include <utility>

#include "base/thread_handover.h"

namespace qv {

template <class F>
void StartPoolTask(QThreadPool& pool, F work) {
  class TTask : public QRunnable {
   public:
    explicit TTask(F w) : FWork(std::move(w)) {}
    void run() override {
      TakeOver();
      (*FWork)();
      FWork.reset();
      HandOver();
    }

   private:
    std::optional<F> FWork;
  };
  auto* task = new TTask(std::move(work));
  HandOver();
  pool.start(task);
}

// QThreadPool::waitForDone, after which everything the finished tasks did is seen.
inline void WaitPoolIdle(QThreadPool& pool) {
  pool.waitForDone();
  TakeOver();
}

}  // namespace qv
