// The maker's main window: the pictures of a show as a grid of thumbnails, its music,
// the settings panel at the side, the menus and the toolbar; projects are opened and
// saved here, shows are previewed, made, and opened again to be changed.
//
// Every question the window asks the user goes through a function member (the file
// dialogs, the unsaved-changes question, a password, the messages), so tests can answer
// them without a dialog; the program leaves them at their dialog defaults.
#pragma once

#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "maker/make_show.h"
#include "project/project.h"
#include "project/project_document.h"

class QAction;
class QLabel;
class QProgressDialog;
class QPushButton;
class QTreeView;
class QDragEnterEvent;
class QDropEvent;

namespace qv {
class TCallReceiver;
class TPictureSource;
}  // namespace qv

namespace qv::maker {

class TMotionDialog;
class TMusicListModel;
class TPictureModel;
class TSettingsPanel;
class TVideoExportRunner;

// The grid: a list view in icon mode whose drops of its own rows are moves of the
// model's rows (never the view's default of removing the dragged rows afterwards).
class TPictureGrid : public QListView {
  Q_OBJECT
 public:
  explicit TPictureGrid(QWidget* parent = nullptr);
  std::vector<int> SelectedRows() const;

 protected:
  void dropEvent(QDropEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
};

class TMakerWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMakerWindow(QWidget* parent = nullptr);
  ~TMakerWindow() override;

  // ---- projects ----
  void NewProject();
  // Opens a project file; a missing or bad file is reported (ReportError) and leaves
  // the window as it was. True when opened.
  bool OpenProject(const QString& file);
  // Saves to the project's file (asking for one when it has none) / to file.
  bool SaveProject();
  bool SaveProjectAs(const QString& file);
  // Unsaved changes: asks (AskUnsaved) and saves when told to. False: cancelled.
  bool MaybeSave();
  bool IsModified() const { return FDocument.Modified(); }
  QString ProjectFile() const { return QString::fromStdString(FDocument.File()); }
  // The project as it stands, with the panel's settings.
  project::TProject CurrentProject() const;

  // ---- pictures and music ----
  void AddPaths(const QStringList& paths);
  void RemoveSelected();
  void SortPictures(project::TSort by, bool reversed);
  void AddMusic(const QStringList& files);

  // ---- shows ----
  // Make show…: validates, asks where (AskShowPath), starts the build on the worker.
  void MakeShow();
  // Starts the build into out without asking where (after validation). False when the
  // project cannot be made (the problems were reported).
  bool MakeShowTo(const QString& out);
  // Open show…: reads a show into a new project (asking its password when it needs one).
  bool OpenShow(const QString& show);
  // Preview: builds the show as it is into a temporary file and plays it full screen
  // from the selected picture.
  void Preview();
  // Builds the preview show (without playing it) and gives its path, or "" (reported).
  QString BuildPreviewShow();
  // The position in the preview show's stored order of the selected picture (the first
  // when none is selected), counting only the pictures that go into the show.
  int PreviewStartRecord() const;

  // Set motion…: the pan and zoom of the selected picture set by hand (RunMotionDialog);
  // OK keeps the dialog's move in the picture's item (none: the default move).
  void SetMotion();

  // ---- seams (the program keeps the dialog defaults) ----
  std::function<QString(const QString& suggested)> AskShowPath;         // "" cancels
  std::function<QString()> AskOpenProjectPath;                          // "" cancels
  std::function<QString(const QString& suggested)> AskSaveProjectPath;  // "" cancels
  std::function<QString()> AskOpenShowPath;                             // "" cancels
  std::function<std::optional<std::string>(const QString& show)> AskShowPassword;
  std::function<QMessageBox::StandardButton()> AskUnsaved;  // Save, Discard or Cancel
  std::function<void(const QString& title, const QString& text)> ReportError;
  // The end of a make: offers Play and Show in folder.
  std::function<void(const QString& show, const QString& text)> OfferMadeShow;
  // No portable runtime: asked whether a thin show will do (why: the reason, worded).
  std::function<bool(const QString& why)> AskMakeThin;
  // Makes thin shows (the player beside the maker) even when a runtime is installed.
  bool ForceThin = false;
  // The player of thin shows and previews (default: beside the program).
  std::string Player;
  // Runs the preview's slideshow window (default: the real full-screen window, modal).
  std::function<void(const QString& show, int startRecord)> RunPreview;
  // Runs the motion dialog; true: OK (default: the dialog, modal).
  std::function<bool(TMotionDialog& dialog)> RunMotionDialog;

  // ---- parts (tests reach them) ----
  TPictureModel* Pictures() const { return FPictures; }
  TPictureGrid* Grid() const { return FGrid; }
  QTreeView* MusicList() const { return FMusic; }
  TMusicListModel* MusicModel() const { return FMusicModel; }
  TSettingsPanel* Panel() const { return FPanel; }
  QLabel* StatusLabel() const { return FStatus; }
  TMakeJob* MakeJob() const { return FJob; }
  const project::TProject& Project() const { return FDocument.Project(); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Files and folders dropped anywhere but the grid (the music list, the panel): added
  // as a drop on the grid's end would add them.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildMenus();
  void BuildParts();
  void SetModified(bool on);
  // Whether both password fields of the panel are empty.
  bool PasswordFieldsEmpty() const;
  void UpdateTitle();
  void UpdateStatus();
  // Shows the document as it now stands: grid, music, panel, title, status, previews.
  void ShowDocument();
  void SelectionChanged();
  void UpdatePreviews();
  // The selected picture's row (the current one first), or -1.
  int SelectedRow() const;
  // The position in the show's stored order of a row, counting only the pictures that
  // go into the show.
  int RecordOfRow(int row) const;
  void MoveMusic(int delta);
  void RemoveMusic();
  void MakeFinished(bool ok, bool cancelled, const QString& error,
                    const pack::TBuildReport& report);
  // Runs body; a failure is shown to the user as a message (a user action failed).
  void UserAction(const char* where, const QString& what, const std::function<void()>& body);

  // The project, its file, whether it has unsaved changes, its shows' passwords.
  project::TProjectDocument FDocument;

  TPictureModel* FPictures = nullptr;
  TPictureGrid* FGrid = nullptr;
  QTreeView* FMusic = nullptr;
  TMusicListModel* FMusicModel = nullptr;
  QPushButton *FMusicAdd = nullptr, *FMusicRemove = nullptr, *FMusicUp = nullptr,
              *FMusicDown = nullptr;
  TSettingsPanel* FPanel = nullptr;
  QLabel* FStatus = nullptr;
  QAction *FActNew, *FActOpen, *FActOpenShow, *FActSave, *FActSaveAs, *FActMake, *FActQuit;
  QAction *FActAddPictures, *FActAddFolder, *FActAddMusic, *FActRemove, *FActSelectAll;
  QAction *FActSortName, *FActSortDate, *FActReverse, *FActPreview, *FActMotion;

  TMakeJob* FJob = nullptr;
  QProgressDialog* FProgress = nullptr;
  QString FMakingOut;
  bool FMakingThin = false;
  // Export video…: the show made into a video on its own worker.
  TVideoExportRunner* FVideoExport = nullptr;

  std::unique_ptr<QTemporaryDir> FPreviewDir;
  // The one picture source of the maker: the grid's thumbnails (and through them the
  // transition preview's pictures) and the caption preview's picture, fitted to it. The
  // answer for an older selection is dropped.
  std::unique_ptr<TPictureSource> FSource;
  uint64_t FCaptionGeneration = 0;

  // The faces in a picture, as the focus of its default move: found once per item (by
  // its key) in the picture the source fitted, as the builder finds them when the show
  // is made. wait: the answer now (looked for on the window's thread if need be);
  // otherwise nullopt until the face worker has it, when the selection's previews are
  // refreshed.
  std::optional<TMotionRect> FaceFocusOfItem(const project::TItem& it, const QImage& picture,
                                             bool wait);
  // The faces found so far, by item key (the quick shows store them).
  std::map<std::string, TMotionRect> FoundFaces() const;
  // Whether the show moves, so the previews play the default move with its faces.
  bool Moving() const;
  // The faces found so far by item key (nullopt: none in the picture), and the keys
  // whose search is queued or running; on the window's thread.
  std::map<std::string, std::optional<TMotionRect>> FFaces;
  std::set<std::string> FFacesAsked;
  // One worker looks for faces, for the selected picture only: a search queued for a
  // picture no longer selected when its turn comes is dropped, so stepping through a
  // long list queues no backlog. Its answers come back through FFaceAnswers.
  QThreadPool FFacePool;
  std::mutex FFaceWantedLock;
  std::string FFaceWanted;  // the selected picture's key; guarded by FFaceWantedLock
  TCallReceiver* FFaceAnswers = nullptr;
};

}  // namespace qv::maker
