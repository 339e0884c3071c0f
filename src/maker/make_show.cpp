#include "maker/make_show.h"

#include <QCoreApplication>
#include <QThread>
#include <filesystem>

#include "picture/pool_task.h"
#include "tools/show_runtime.h"

namespace qv::maker {

std::string PlayerBeside() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("quorvex") : (self.parent_path() / "quorvex").string();
}

std::string InstalledPortableHead() {
  const std::string head = pack::DefaultPortableHead();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(head, ec)) return {};
  std::string why;
  return pack::IsPortableHead(head, &why) ? head : std::string();
}

pack::TBuildReport MakeShowFile(const TMakeRequest& request, const pack::TBuildProgress& progress) {
  pack::TBuildOptions opt = pack::OptionsFromProject(request.Project, request.Out, request.Head,
                                                     request.Password, request.ShowPasswords);
  opt.QuickLook = request.QuickLook;
  return pack::BuildShow(opt, progress);
}

TMakeJob::TMakeJob(QObject* parent) : QObject(parent), FReceiver(new TCallReceiver(this)) {}

TMakeJob::~TMakeJob() {
  FCancel = true;
  if (FThread.joinable()) FThread.join();
}

void TMakeJob::Start(TMakeRequest request) {
  if (FThread.joinable()) FThread.join();
  FCancel = false;
  FRunning = true;
  FThread = std::thread([this, request = std::move(request)] {
    bool ok = false, cancelled = false;
    QString error;
    pack::TBuildReport report;
    try {
      report = MakeShowFile(request, [this](int done, int total, const std::string& current) {
        if (OnWorkerProgress) OnWorkerProgress(done);
        const QString name = QString::fromStdString(current);
        PostCall(FReceiver, [this, done, total, name] { emit Progress(done, total, name); });
        return !FCancel.load();
      });
      ok = true;
    } catch (const pack::EBuildCancelled&) {
      cancelled = true;
    } catch (const std::exception& e) {
      error = QString::fromStdString(e.what());
    } catch (...) {
      error = tr("an unknown failure");
    }
    PostCall(FReceiver, [this, ok, cancelled, error, report] {
      if (FThread.joinable()) FThread.join();
      FRunning = false;
      emit Finished(ok, cancelled, error, report);
    });
  });
}

void TMakeJob::Wait() {
  while (FRunning) {
    QCoreApplication::sendPostedEvents(FReceiver);
    QCoreApplication::processEvents();
    if (FRunning) QThread::msleep(5);
  }
}

}  // namespace qv::maker
