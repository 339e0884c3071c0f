// "Export video…" in the maker: the show as it stands is made into a quick show in a
// temporary folder (as the preview makes it), opened as the player opens a show, and
// written as a video by the same export as `quorvex-pack video`, on a worker thread. A
// progress dialog counts the frames and the time left, and its Cancel stops the export,
// which then leaves nothing behind; at the end the user may play the video or see it in
// its folder.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "project/project.h"
#include "video/video_options.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace qv {
class TCallReceiver;
class TShowSession;
}  // namespace qv

namespace qv::maker {

class TVideoExportRunner : public QObject {
  Q_OBJECT
 public:
  // window: the parent of the dialogs; it must outlive the runner (it owns it).
  explicit TVideoExportRunner(QWidget* window);
  ~TVideoExportRunner() override;  // cancels and waits for the worker

  // The whole action: prepares the project's show, asks for the choices (AskOptions)
  // and the file (AskVideoPath, suggested in folder under name) and starts the export.
  // Problems are told through ReportError.
  void Run(const project::TProject& project,
           const std::map<std::string, std::string>& showPasswords, const std::string& player,
           const QString& folder, const QString& name);

  // The faces the maker's previews found already (by item key): Prepare stores them
  // without looking again, and looks for the others' as a full build does.
  std::map<std::string, TMotionRect> KnownFaces;

  // ---- the steps (tests take them one by one) ----
  // Makes the temporary show of the project (player: the head of the thin show) and
  // plans its video. False, and reported, when there is nothing to export or the show
  // cannot be made; false while an export runs.
  bool Prepare(const project::TProject& project,
               const std::map<std::string, std::string>& showPasswords, const std::string& player);
  // The prepared video's length and whether it has a sound track.
  int64_t DurationMs() const { return FDurationMs; }
  bool Audio() const { return FAudio; }
  // Writes the prepared show's video to out on the worker thread, with the progress
  // dialog up. REQUIRES: Prepare succeeded since the last export, and !Running().
  void Start(const TVideoOptions& options, const QString& out);
  // Stops the export (as the progress dialog's Cancel does).
  void Cancel() { FCancel = true; }
  bool Running() const { return FRunning; }
  // Blocks until the worker has ended and its end has been handled (tests).
  void Wait();
  // The progress dialog while an export runs; null otherwise.
  QProgressDialog* ProgressDialog() const { return FProgress; }

  // ---- seams (the program keeps the dialog defaults) ----
  // The choices for a video of that length; nullopt cancels.
  std::function<std::optional<TVideoOptions>(int64_t durationMs, bool audio)> AskOptions;
  // Where to write the video ("" cancels); suggested ends in the format's extension.
  std::function<QString(const QString& suggested, TVideoFormat format)> AskVideoPath;
  std::function<void(const QString& title, const QString& text)> ReportError;
  // The end of an export: offers Play and Show in folder.
  std::function<void(const QString& file, const QString& text)> OfferVideo;

 signals:
  // On the window's thread, as the frames are written (not every frame: the newest).
  void Progressed(qint64 frame, qint64 frames);
  // ok: the video is in place; cancelled: the user stopped it (nothing is said).
  void Finished(bool ok, bool cancelled);

 private:
  // Shows the newest progress the worker stored.
  void ShowProgress();
  void Ended(bool ok, int failure, const QString& detail);
  void Release();

  QWidget* FWindow;
  TCallReceiver* FReceiver;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TShowSession> FSession;
  QString FShow;  // the temporary show
  int64_t FDurationMs = 0;
  bool FAudio = false;
  QString FOut;
  QProgressDialog* FProgress = nullptr;
  QProgressBar* FBar = nullptr;  // the dialog's bar, set directly: no nested event loop
  std::thread FThread;
  std::atomic<bool> FCancel{false};
  // The newest progress, stored by the worker; while a call to show it is queued and
  // not yet run, the worker posts no other.
  std::atomic<int64_t> FFrame{0}, FFrames{0};
  std::atomic<double> FSecondsLeft{-1};
  std::atomic<bool> FProgressQueued{false};
  bool FRunning = false;
};

}  // namespace qv::maker
