/*
 * Runs the making of a show on a worker thread and brings its results back to the window's thread,
 * next to the texts and dialogs that go with it. Start launches the worker, which reports through
 * PostCall on FReceiver, so Progress and Finished are emitted where the window can use them.
 * FRunning changes only in Start and in the final posted call, while FCancel carries the wish to
 * stop to the worker. Wait keeps handling events until that final call has run.
 */
#include "maker/make_show.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include "picture/pool_task.h"

namespace qv::maker {

QString ProblemText(const project::TProblem& p) {
  using project::TProblemKind;
  const QString source = QString::fromStdString(p.Source), name = QString::fromStdString(p.Name),
                detail = QString::fromStdString(p.Detail);
  switch (p.Kind) {
    case TProblemKind::NoItems:
      return QCoreApplication::translate("qv::maker", "The project has no pictures and no music.");
    case TProblemKind::BadName:
      if (p.Fault == package::TNameFault::TooLong)
        return QCoreApplication::translate(
                   "qv::maker", "%1: the name “%2” is longer than the %3 bytes a show can store.")
            .arg(source, name)
            .arg(package::kStoredNameBytes);
      // Both texts go in with one arg call, which does not search the inserted text for
      // placeholders. With two chained calls a "%2" in the source would be taken for the place of
      // the name.
      return QCoreApplication::translate("qv::maker",
                                         "%1: the name “%2” has characters a show cannot store.")
          .arg(source, name);
    case TProblemKind::SameName:
      return (p.Music ? QCoreApplication::translate(
                            "qv::maker", "Two tracks have the same name “%1”: %2 and %3.")
                      : QCoreApplication::translate(
                            "qv::maker", "Two pictures have the same name “%1”: %2 and %3."))
          .arg(name, QString::fromStdString(p.Other), source);
    case TProblemKind::MissingFile:
      return QCoreApplication::translate("qv::maker", "%1: the file is missing.").arg(source);
    case TProblemKind::MissingShow:
      return QCoreApplication::translate("qv::maker",
                                         "%1: the show this file is taken from is missing.")
          .arg(source);
    // An empty source means there is no file to name, so the text goes without one.
    case TProblemKind::AccessDenied:
      return source.isEmpty()
                 ? QCoreApplication::translate(
                       "qv::maker", "Access denied: the show's password is wrong or missing.")
                 : QCoreApplication::translate(
                       "qv::maker", "%1: access denied: the show's password is wrong or missing.")
                       .arg(source);
    case TProblemKind::SourceChanged:
      return QCoreApplication::translate("qv::maker",
                                         "%1: %2 is not the same as when it was added.")
          .arg(source, name);
    case TProblemKind::UnreadableItem:
      return QCoreApplication::translate("qv::maker", "%1 cannot be read: %2").arg(source, detail);
    case TProblemKind::NotMedia:
      return QCoreApplication::translate("qv::maker", "%1: not a picture or music file.")
          .arg(source);
    case TProblemKind::Undecodable:
      return QCoreApplication::translate("qv::maker", "%1: a %2 picture that cannot be decoded.")
          .arg(source, detail);
    case TProblemKind::NothingStorable:
      return QCoreApplication::translate("qv::maker",
                                         "None of the files is a picture or music file.");
    case TProblemKind::NoSpace:
      return QCoreApplication::translate("qv::maker",
                                         "There is not enough space on the disk for %1.")
          .arg(source);
    case TProblemKind::Cancelled:
      return QCoreApplication::translate("qv::maker", "It was cancelled.");
    case TProblemKind::NoRuntime:
      // No detail means the runtime is missing; a detail says why the one found cannot be used.
      return detail.isEmpty()
                 ? QCoreApplication::translate("qv::maker",
                                               "No portable runtime is installed (%1 is missing).")
                       .arg(source)
                 : QCoreApplication::translate("qv::maker", "%1 is not a portable runtime: %2")
                       .arg(source, detail);
    case TProblemKind::NoPlayer:
      return QCoreApplication::translate("qv::maker", "The player %1 is missing.").arg(source);
    // Here the detail is the whole message, passed on as it is. A kind the switch does not know
    // ends the same way.
    case TProblemKind::Io:
      break;
  }
  return detail;
}

QProgressDialog* NewJobProgress(QWidget* window, const QString& label, const QString& title,
                                const QString& accessibleName, int maximum) {
  auto* progress = new QProgressDialog(
      label, QCoreApplication::translate("qv::maker::TMakerWindow", "Cancel"), 0, maximum, window);
  progress->setWindowTitle(title);
  progress->setAccessibleName(accessibleName);
  progress->setWindowModality(Qt::WindowModal);
  // Shows the dialog at once; by default Qt waits to see whether the job takes long.
  progress->setMinimumDuration(0);
  // Without these two lines the dialog would reset and hide itself on reaching the maximum, even
  // if the job still had work to finish. The caller closes it instead.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  return progress;
}

TMadeChoice AskPlayOrShowInFolder(QWidget* window, const QString& title, const QString& text,
                                  const QString& playName, const QString& folderName) {
  const char* context = "qv::maker::TMakerWindow";
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Close, window);
  QPushButton* play =
      box.addButton(QCoreApplication::translate(context, "Play"), QMessageBox::AcceptRole);
  QPushButton* folder = box.addButton(QCoreApplication::translate(context, "Show in folder"),
                                      QMessageBox::ActionRole);
  play->setAccessibleName(playName);
  folder->setAccessibleName(folderName);
  box.setDefaultButton(play);
  box.exec();
  // Escape and the window's close box match neither button and count as Close.
  return box.clickedButton() == play     ? TMadeChoice::Play
         : box.clickedButton() == folder ? TMadeChoice::ShowInFolder
                                         : TMadeChoice::Close;
}

// running is a reference because a call delivered inside this loop clears it; a copy would never
// change. It has to run on the receiver's thread, where those calls are delivered.
void WaitForJob(TCallReceiver* receiver, const bool& running) {
  while (running) {
    QCoreApplication::sendPostedEvents(receiver);
    QCoreApplication::processEvents();
    // Tested again since the events just handled may have ended the job. The short sleep keeps the
    // loop from using a whole core.
    if (running) QThread::msleep(5);
  }
}

TMakeJob::TMakeJob(QObject* parent) : QObject(parent), FReceiver(new TCallReceiver(this)) {}

TMakeJob::~TMakeJob() {
  // The worker sees the flag at its next progress report, so the join can block until then.
  // Destroying a std::thread that is still joinable would end the program.
  FCancel = true;
  if (FThread.joinable()) FThread.join();
}

void TMakeJob::Start(TMakeRequest request) {
  // Assigning to a joinable std::thread also ends the program, so the previous one is joined
  // first.
  if (FThread.joinable()) FThread.join();
  // Cleared before the thread starts, or an earlier cancel would stop the new job at its first
  // report.
  FCancel = false;
  FRunning = true;
  FThread = std::thread([this, request = std::move(request)] {
    bool ok = false, cancelled = false, unknown = false;
    project::TProblem problem;
    pack::TBuildReport report;
    try {
      report = pack::MakeShowFile(request, [this](int done, int total, const std::string& current) {
        // This callback runs on the worker thread itself, unlike the Progress signal below.
        if (OnWorkerProgress) OnWorkerProgress(done);
        const QString name = QString::fromStdString(current);
        // Captures copies, since the call runs later, when current may be gone.
        PostCall(FReceiver, [this, done, total, name] { emit Progress(done, total, name); });
        return !FCancel.load();
      });
      ok = true;
    } catch (const std::exception& e) {
      problem = pack::ProblemOf(e);
      // Read from the problem and not from FCancel, so a job that completes despite a late cancel
      // still counts as made.
      cancelled = problem.Kind == project::TProblemKind::Cancelled;
    } catch (...) {
      // An exception leaving the thread's function would end the program, so even unknown ones
      // stop here.
      unknown = true;
    }
    // Worded on the window's thread, where the translations are used.
    PostCall(FReceiver, [this, ok, cancelled, unknown, problem, report] {
      // Posting this call is the worker's last step, so the join is short. FRunning is cleared
      // before Finished is emitted, which lets a slot start the next job.
      if (FThread.joinable()) FThread.join();
      FRunning = false;
      const QString error = ok || cancelled ? QString()
                            : unknown       ? tr("an unknown failure")
                                            : ProblemText(problem);
      emit Finished(ok, cancelled, error, report);
    });
  });
}

void TMakeJob::Wait() {
  WaitForJob(FReceiver, FRunning);
}

}  // namespace qv::maker
