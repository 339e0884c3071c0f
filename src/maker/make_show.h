// Making a show from the maker: the job that runs the show-making service
// (tools/show_maker.h) on a worker thread while the window shows its progress and can
// cancel it, the maker's words for every kind of problem, and the parts every job on a
// worker shows (its progress dialog, the offer at its end).
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "project/make_problem.h"
#include "tools/show_maker.h"

class QProgressDialog;
class QWidget;

namespace qv {
class TCallReceiver;
}

namespace qv::maker {

using pack::TMakeRequest;

// The problem in the user's language (the maker's translations).
QString ProblemText(const project::TProblem& p);

// A progress dialog for a job on a worker thread: modal to window, up at once, and left
// up at its maximum until the job's end closes it (owned by window).
QProgressDialog* NewJobProgress(QWidget* window, const QString& label, const QString& title,
                                const QString& accessibleName, int maximum);

// The end of a job that made a file: "Play", "Show in folder" or Close (playName and
// folderName: the buttons' accessible names).
enum class TMadeChoice { Play, ShowInFolder, Close };
TMadeChoice AskPlayOrShowInFolder(QWidget* window, const QString& title, const QString& text,
                                  const QString& playName, const QString& folderName);

// Runs receiver's posted calls and the event loop until running is false: how a test
// waits for the end of a job.
void WaitForJob(TCallReceiver* receiver, const bool& running);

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
