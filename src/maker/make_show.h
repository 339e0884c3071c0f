// Making a show from the maker: which head the show gets (the portable runtime, or the
// player for a thin show), the build itself, and the job that runs it on a worker
// thread while the window shows its progress and can cancel it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "project/project.h"
#include "tools/show_builder.h"

namespace qv {
class TCallReceiver;
}

namespace qv::maker {

// The player beside the running program ("quorvex").
std::string PlayerBeside();
// The portable runtime the builder would use, when one is installed and sound; "" when
// there is none (the maker then makes a thin show and says so).
std::string InstalledPortableHead();

struct TMakeRequest {
  project::TProject Project;
  std::string Out;
  std::string Head;  // the player (thin show) or the portable runtime
  std::optional<std::string> Password;
  std::map<std::string, std::string> ShowPasswords;
  bool QuickLook = false;  // the preview's show: no thumbnails, nothing decoded
};

// Builds the show of a request on the calling thread (the same options quorvex-pack's
// build --project uses). Raises what BuildShow raises.
pack::TBuildReport MakeShowFile(const TMakeRequest& request, const pack::TBuildProgress& progress);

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
  // it; otherwise error says what failed and why.
  void Finished(bool ok, bool cancelled, const QString& error, const pack::TBuildReport& report);

 private:
  TCallReceiver* FReceiver;
  std::thread FThread;
  std::atomic<bool> FCancel{false};
  bool FRunning = false;
};

}  // namespace qv::maker

Q_DECLARE_METATYPE(qv::pack::TBuildReport)
