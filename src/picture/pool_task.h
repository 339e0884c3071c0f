// Starting work on a QThreadPool, and posting a call back to a thread's event loop, so
// that ThreadSanitizer sees the hand-off.
//
// The task object is made here, by our code, before the hand-off; Qt then passes only
// its pointer to the pool thread, which runs it after the take-over (see
// base/thread_handover.h). A lambda given to QThreadPool::start directly would be
// copied into Qt's own wrapper after any point we could mark. Qt deletes the task after
// it ran, on the pool thread; the work itself (and what it captured) is gone before the
// hand-back that WaitPoolIdle takes over.
#pragma once

#include <QObject>
#include <QRunnable>
#include <QThreadPool>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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

// Runs the calls posted to it (PostCall) on its own thread, at the next turn of the
// event loop. The calls wait in a list under a mutex of ours, and Qt's queued event
// carries nothing but the name of the method that runs them: Qt makes that event
// itself, so no object made on the posting thread passes through Qt's queue (where an
// application event filter may look at it before any mark of ours could).
class TCallReceiver : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TCallReceiver() override;
  // Queues call (from any thread); calls still queued when the receiver goes are dropped.
  void Post(std::function<void()> call);

 private:
  Q_INVOKABLE void RunPosted();

  std::mutex FLock;
  std::vector<std::function<void()>> FCalls;  // guarded by FLock
};

// Queues call to run on receiver's thread (QMetaObject::invokeMethod with
// Qt::QueuedConnection, in a form ThreadSanitizer can follow).
template <class F>
void PostCall(TCallReceiver* receiver, F call) {
  receiver->Post(std::function<void()>(std::move(call)));
}

}  // namespace qv
