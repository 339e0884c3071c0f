// Making a show from the maker: the job that runs the show-making service
// (tools/show_maker.h) on a worker thread while the window shows its progress and can
// cancel it, and the maker's words for every kind of problem.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "project/make_problem.h"
#include "tools/show_maker.h"

namespace qv {
class TCallReceiver;
}

namespace qv::maker {

using pack::TMakeRequest;

// The problem in the user's language (the maker's translations).
QString ProblemText(const project::TProblem& p);

// One build on a worker thread. Progress and the end are reported on the thread that
// made the job, through its event loop.
class TMakeJob : public QObject {
  Q_OBJECT
 public:
  explicit TMakeJob(QObject* parent = nullptr);
  ~TMakeJob() override;  // cancels and waits for the worker

  void Start(TMakeRequest request);
  // Asks the worker to stop; it removes what it wrote and reports Finished(false...).
  void Cancel() { FCancel = true; }
  bool Running() const { return FRunning; }
  // Blocks until the worker has ended and its end has been reported (tests).
  void Wait();

  // Called on the worker thread before each file (tests cancel from here).
  std::function<void(int done)> OnWorkerProgress;

 signals:
  void Progress(int done, int total, const QString& current);
  // ok: the show was written (report says what went in); cancelled: the user stopped
  // it; otherwise error says what failed and why, in the user's language.
  void Finished(bool ok, bool cancelled, const QString& error, const pack::TBuildReport& report);

 private:
  TCallReceiver* FReceiver;
  std::thread FThread;
  std::atomic<bool> FCancel{false};
  bool FRunning = false;
};

}  // namespace qv::maker

Q_DECLARE_METATYPE(qv::pack::TBuildReport)
