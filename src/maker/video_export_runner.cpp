/*
 * Turns a project into a video file in two stages: a temporary show is built and planned on the
 * GUI thread, then a worker thread encodes it while a dialog follows along. Run chains the stages,
 * asking for options and a path in between through replaceable callbacks. The worker shares only
 * atomics with the GUI side and posts its progress and its end to FReceiver. Ended then joins the
 * thread and drops the temporary show, which has to stay in place as long as the worker reads it.
 */
#include "maker/video_export_runner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QUrl>
#include <algorithm>

#include "app/show_session.h"
#include "maker/make_show.h"
#include "maker/picture_model.h"
#include "maker/video_export_dialog.h"
#include "picture/pool_task.h"
#include "tools/item_reader.h"
#include "ui/event_guard.h"
#include "video/export/video_export.h"

namespace qv::maker {

namespace {

// The tracks of the temporary show, read by one reader that keeps the show open; each
// export (and the plan before it) uses it from one thread only.
TTrackBytes TracksOf(const QString& show) {
  // Held by shared_ptr because std::function needs a copyable callable: copies of the result share
  // one reader, which lives until the last copy is gone. Another call to TracksOf makes another
  // reader.
  auto reader = std::make_shared<pack::TItemReader>();
  return [reader, show = show.toStdString()](int32_t record) {
    project::TItem item;
    item.Show = show;
    item.Record = record;
    return reader->Read(item, true).Bytes;
  };
}

// Restores the cursor however Prepare ends.
struct TWaitCursor {
  // Qt keeps override cursors on a stack, so each push needs its own pop, also when an exception
  // leaves the scope.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TVideoExportRunner::TVideoExportRunner(QWidget* window)
    : QObject(window), FWindow(window), FReceiver(new TCallReceiver(this)) {
  setObjectName("VideoExportRunner");
  // These callbacks are only defaults and can be replaced after construction. They read FWindow
  // and ReportError when called, so a replaced ReportError is also the one OfferVideo uses.
  AskOptions = [this](int64_t durationMs, bool audio) -> std::optional<TVideoOptions> {
    TVideoExportDialog dialog(durationMs, audio, FWindow);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Options();
  };
  AskVideoPath = [this](const QString& suggested, TVideoFormat format) {
    // Gives an empty string when the user cancels, which Run takes as giving up.
    return QFileDialog::getSaveFileName(
        FWindow, tr("Save video"), suggested,
        format == TVideoFormat::WebM ? tr("WebM video (*.webm)") : tr("MP4 video (*.mp4)"));
  };
  ReportError = [this](const QString& title, const QString& text) {
    QMessageBox::warning(FWindow, title, text);
  };
  OfferVideo = [this](const QString& file, const QString& text) {
    // The desktop's own video player and file manager.
    const QFileInfo info(file);
    switch (AskPlayOrShowInFolder(FWindow, tr("Video made"), text, tr("Play the video"),
                                  tr("Show the video in its folder"))) {
      case TMadeChoice::Play:
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
          ReportError(tr("Play the video"), tr("No video player opened %1.").arg(file));
        break;
      case TMadeChoice::ShowInFolder:
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
        break;
      case TMadeChoice::Close:
        break;
    }
  };
}

TVideoExportRunner::~TVideoExportRunner() {
  // The flag goes up before the join so that the wait is for a cancelled export, not a whole one.
  // The join has to come before the members go: the worker uses the session and FCancel, and
  // destroying a joinable std::thread ends the program.
  FCancel = true;
  if (FThread.joinable()) FThread.join();
}

void TVideoExportRunner::Run(const project::TProject& project,
                             const std::map<std::string, std::string>& showPasswords,
                             const std::string& player, const QString& folder,
                             const QString& name) {
  if (FRunning || !Prepare(project, showPasswords, player)) return;
  const std::optional<TVideoOptions> options = AskOptions(FDurationMs, FAudio);
  const QString extension = options && options->Format == TVideoFormat::WebM ? ".webm" : ".mp4";
  QString out = options ? AskVideoPath(folder + "/" + name + extension, options->Format) : "";
  // Empty when either question was cancelled, so past this point options is known to hold a value.
  if (out.isEmpty()) {
    Release();
    return;
  }
  // A name typed without a suffix gets the format's: "holiday" becomes "holiday.webm" for WebM. A
  // suffix already there is kept.
  if (QFileInfo(out).suffix().isEmpty()) out += extension;
  Start(*options, QFileInfo(out).absoluteFilePath());
}

bool TVideoExportRunner::Prepare(const project::TProject& project,
                                 const std::map<std::string, std::string>& showPasswords,
                                 const std::string& player) {
  if (FRunning) return false;  // the running export still reads the prepared show
  Release();
  const QString title = tr("Export video");
  // The quick show the preview makes: the pictures and settings as they are, without a
  // password, compression or a start-page picture, and only pictures that can be shown.
  TMakeRequest r;
  // A copy, so the changes below never reach the caller's project.
  r.Project = project;
  r.Project.Package.Encrypted = false;
  r.Project.Package.Compress = false;
  r.Project.Package.Thumbnail.clear();
  std::erase_if(r.Project.Pictures, [](const project::TItem& it) { return !it.Problem.empty(); });
  if (r.Project.Pictures.empty()) {
    ReportError(title, tr("There is no picture to make a video of."));
    return false;
  }
  FDir = std::make_unique<QTemporaryDir>();
  if (!FDir->isValid()) {
    ReportError(title, tr("No temporary folder: %1").arg(FDir->errorString()));
    Release();
    return false;
  }
  FShow = FDir->filePath("show");
  r.Out = FShow.toStdString();
  r.ShowPasswords = showPasswords;
  r.QuickLook = true;
  // The video is kept: its pictures move around their faces as in the made show.
  r.QuickLookFaces = true;
  r.KnownFaces = KnownFaces;
  TWaitCursor wait;
  // A moving show's pictures are searched for faces here, which takes a while for a large
  // project: after a second a progress dialog shows, the window keeps drawing, and Cancel
  // gives up the export.
  QProgressDialog progress(tr("Preparing the video…"), tr("Cancel"), 0,
                           int(r.Project.Pictures.size() + r.Project.Music.size()), FWindow);
  progress.setWindowTitle(title);
  progress.setAccessibleName(tr("Progress of preparing the video"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  try {
    r.Head = pack::ChooseHead({true, player, std::nullopt}).Path;
    // Setting the value of a window-modal progress dialog also processes events, which is what
    // lets the window draw and the Cancel click arrive. Returning false stops the build, which
    // ends in the EBuildCancelled handler.
    pack::MakeShowFile(r, [&progress](int done, int, const std::string&) {
      progress.setValue(done);
      return !progress.wasCanceled();
    });
    FSession = std::make_unique<TShowSession>();
    FSession->Open(r.Out, [] { return true; });
    // Thrown rather than reported on the spot, so that it shares the report and the clean-up
    // below.
    if (FSession->Result() != TStartupResult::Ok)
      throw std::runtime_error(tr("the show made for the video cannot be read").toStdString());
    // The user has not chosen yet, so the plan is made with default options; its length and sound
    // flag feed the dialog's estimates.
    const TVideoPlan plan =
        PlanVideo(FSession->Catalogue(), *FSession->Settings(), TVideoOptions(), TracksOf(FShow));
    FDurationMs = plan.DurationMs;
    FAudio = plan.Audio;
    return true;
  } catch (const pack::EBuildCancelled&) {
    // Given up in the progress dialog: nothing to tell.
  } catch (const project::EMakeError& e) {
    ReportError(title, ProblemText(e.Problem));
  } catch (const std::exception& e) {
    ReportError(title, QString::fromStdString(e.what()));
  }
  // Reached from the handlers alone: whatever was built before the failure is dropped, so Start
  // finds no session.
  Release();
  return false;
}

void TVideoExportRunner::Start(const TVideoOptions& options, const QString& out) {
  if (FRunning || !FSession) return;
  FOut = out;
  // Cleared before the worker starts, or a cancel left from an earlier export would stop this one.
  FCancel = false;
  FRunning = true;
  FProgress = NewJobProgress(FWindow, tr("Preparing %1").arg(QFileInfo(out).fileName()),
                             tr("Export video"), tr("Progress of the video"), 1);
  FProgress->setObjectName("VideoProgress");
  FProgress->setMinimumWidth(360);
  // The bar is set here rather than through setValue, which runs a nested event loop
  // in a modal dialog (the export's end could close the dialog inside it).
  FBar = new QProgressBar(FProgress);
  FProgress->setBar(FBar);
  // Only raises the flag; the export's end still arrives through Ended.
  connect(FProgress, &QProgressDialog::canceled, this, [this] { FCancel = true; });
  FFrame = 0;
  FFrames = 0;
  FSecondsLeft = -1;

  TVideoJob job;
  job.Options = options;
  job.OutPath = out.toStdString();
  job.Tracks = TracksOf(FShow);
  job.Cancel = &FCancel;
  // Runs on the worker, so it touches no widget: it stores the numbers and posts a call. When
  // exchange returns true a call is already waiting, and that one will read these newer numbers.
  job.Progress = [this](const TVideoProgress& p) {
    FFrame = p.Frame;
    FFrames = p.Frames;
    FSecondsLeft = p.SecondsLeft();
    if (FProgressQueued.exchange(true)) return;
    PostCall(FReceiver, [this] {
      // Cleared before the numbers are read: progress stored during the reading then posts a new
      // call instead of being lost.
      FProgressQueued = false;
      GuardEvent("VideoProgress", [&] { ShowProgress(); });
    });
  };
  // The raw session pointer holds because Prepare refuses to run during an export and Ended joins
  // the thread before Release.
  FThread = std::thread([this, job = std::move(job), session = FSession.get()] {
    bool ok = false;
    TVideoFailure failure = TVideoFailure::Failed;
    std::string detail;
    try {
      ExportVideo(session->Catalogue(), *session->Settings(), job);
      ok = true;
    } catch (const EVideoExport& e) {
      failure = e.Kind;
      detail = e.what();
    } catch (const std::exception& e) {
      // Failures other than EVideoExport keep the kind Failed and pass on their text. Nothing may
      // escape, as an exception leaving a std::thread ends the program.
      detail = e.what();
    } catch (...) {
      detail = "an unknown failure";
    }
    // Captured by value, since the worker's locals may be gone when the call runs.
    PostCall(FReceiver, [this, ok, failure, detail] {
      GuardEvent("VideoExportEnded",
                 [&] { Ended(ok, int(failure), QString::fromStdString(detail)); });
    });
  });
  FProgress->setValue(0);
}

void TVideoExportRunner::ShowProgress() {
  if (!FProgress) return;
  const int64_t frame = FFrame, frames = FFrames;
  const double secondsLeft = FSecondsLeft;
  const QString left = secondsLeft < 0
                           ? tr("Time left: estimating…")
                           : tr("Time left: %1").arg(DurationText(int64_t(secondsLeft * 1000)));
  FProgress->setLabelText(tr("Frame %1 of %2").arg(frame).arg(frames) + "\n" + left);
  // The bar counts in int, so the 64-bit totals are clamped. At least 1, because a range of 0 to 0
  // would show a busy bar instead of an empty one.
  const int top = int(std::clamp<int64_t>(frames, 1, 1 << 30));
  // The maximum comes first, since QProgressBar ignores a value outside its range.
  FBar->setMaximum(top);
  FBar->setValue(int(std::clamp<int64_t>(frame, 0, top)));
  emit Progressed(frame, frames);
}

void TVideoExportRunner::Ended(bool ok, int failure, const QString& detail) {
  // The worker posts this call as its last step, so the join is short. It also leaves FThread
  // ready to take the next export's thread.
  if (FThread.joinable()) FThread.join();
  FRunning = false;
  if (FProgress) {
    FProgress->hide();
    // Deleted later because this call may be running inside the dialog's own event handling.
    FProgress->deleteLater();
    FProgress = nullptr;
    FBar = nullptr;
  }
  // Leaves FOut and FDurationMs alone, which the messages below still need.
  Release();
  const QFileInfo out(FOut);
  const auto kind = TVideoFailure(failure);
  // ok is tested first because failure keeps its starting value, Failed, after a success.
  const bool cancelled = !ok && kind == TVideoFailure::Cancelled;
  emit Finished(ok, cancelled);
  if (cancelled) return;
  if (ok) {
    OfferVideo(FOut, tr("The video %1 was made: %2, %3.")
                         .arg(out.fileName(), DurationText(FDurationMs), SizeText(out.size())));
    return;
  }
  QString text;
  switch (kind) {
    case TVideoFailure::NoPictures:
      text = tr("There is no picture to make a video of.");
      break;
    case TVideoFailure::NoSpace:
      text =
          QCoreApplication::translate("qv::maker", "There is not enough space on the disk for %1.")
              .arg(out.fileName());
      break;
    case TVideoFailure::Unwritable:
      text = tr("The video cannot be written in %1: the folder is missing or cannot be written to.")
                 .arg(out.absolutePath());
      break;
    // Only this general case shows the detail text; the kinds above have wording of their own.
    default:
      text = tr("The video %1 could not be made: %2").arg(out.fileName(), detail);
      break;
  }
  ReportError(tr("Export video"), text);
}

void TVideoExportRunner::Release() {
  // The session goes before the folder, as it was opened on the show that deleting FDir removes.
  FSession.reset();
  FDir.reset();
  FShow.clear();
}

void TVideoExportRunner::Wait() {
  // FRunning falls only in Ended, which arrives as a call through FReceiver, so the wait needs
  // both.
  WaitForJob(FReceiver, FRunning);
}

}  // namespace qv::maker
