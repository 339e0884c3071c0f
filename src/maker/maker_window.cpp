/*
 * Holds the maker's main window, where pictures, music and settings are edited and shows are made,
 * previewed and opened. FDocument keeps the pictures and music, while the panel's settings join
 * them only in CurrentProject, which saving and building start from. Menu actions that replace the
 * document ask MaybeSave first, and ShowDocument then refreshes the views. MakeShowTo hands a
 * request to FJob's worker and MakeFinished takes the result; a preview is built on the window's
 * own thread. Pictures for the panel's previews and searches for faces are fetched in the
 * background, and late answers are checked against the present selection.
 */
#include "maker/maker_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "base/text_codec.h"
#include "compose/slide_compositor.h"
#include "db/database.h"
#include "db/db_error.h"
#include "maker/motion_dialog.h"
#include "maker/motion_edit.h"
#include "maker/music_list_model.h"
#include "maker/picture_model.h"
#include "maker/preview_runner.h"
#include "maker/settings_panel.h"
#include "maker/video_export_runner.h"
#include "picture/pool_task.h"
#include "tools/picture_faces.h"
#include "tools/show_project.h"
#include "ui/audio_devices.h"
#include "ui/cursors.h"
#include "ui/event_guard.h"

namespace qv::maker {

namespace {

QString ListText(const std::vector<std::string>& lines) {
  QStringList l;
  for (const auto& s : lines) l << QString::fromStdString(s);
  return l.join('\n');
}

// The project's problems in the user's language, one a line.
QString ProblemsText(const std::vector<project::TProblem>& problems) {
  // An empty list gives an empty string, which MakeShowTo relies on: it takes an empty text to
  // mean that nothing stands in the way of the build.
  QStringList l;
  for (const auto& p : problems) l << ProblemText(p);
  return l.join('\n');
}

// A free function has no tr of its own, so the translation context is named here. Both places that
// add music use this one filter.
QString MusicFilter() {
  return QCoreApplication::translate("qv::maker", "Music (*.mp3 *.wav *.wma *.ogg *.flac *.m4a)");
}

}  // namespace

// ---- the grid ----

TPictureGrid::TPictureGrid(QWidget* parent) : QListView(parent) {
  setViewMode(QListView::IconMode);
  // Static: the view never moves cells by itself; a drop is a move of the model's rows.
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  // With uniform sizes the view measures one cell and takes the rest to be alike, which keeps a
  // long list quick to lay out. The grid step of 184 by 172 leaves 24 pixels beside the 160 by 120
  // icon and 52 below it for the name.
  setUniformItemSizes(true);
  setIconSize(QSize(160, 120));
  setGridSize(QSize(184, 172));
  setWordWrap(true);
  setTextElideMode(Qt::ElideMiddle);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A static view turns dragging and the viewport's drops off: on again.
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  // Cells are laid out 200 at a time with events handled in between, so a project of 1000 pictures
  // takes five rounds instead of one long stop.
  setLayoutMode(QListView::Batched);
  setBatchSize(200);
}

// The selection model lists indexes in no promised order, so the rows are sorted: RemoveSelected
// and SelectedRow take front() as the lowest selected row. Before setModel there is no selection
// model, and the list is empty.
std::vector<int> TPictureGrid::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TPictureGrid::dragMoveEvent(QDragMoveEvent* e) {
  GuardEvent("TPictureGrid::dragMoveEvent", [&] {
    // The base class goes first because it handles the drop indicator and may refuse the drag or
    // choose another action. What is set after it has the last word: a drag that started in this
    // grid is a move, files from elsewhere are a copy.
    QListView::dragMoveEvent(e);
    if (e->mimeData()->hasUrls() || e->mimeData()->hasFormat(kRowsMime)) {
      e->setDropAction(e->source() == this ? Qt::MoveAction : Qt::CopyAction);
      e->accept();
    }
  });
}

// Does the whole drop itself and does not call the base class. row is an insertion position from 0
// to rowCount: over the left half of cell 4 it is 4, over the right half 5, and over empty space
// it stays at rowCount, which is the end.
void TPictureGrid::dropEvent(QDropEvent* e) {
  GuardEvent("TPictureGrid::dropEvent", [&] {
    auto* m = model();
    if (!m) return;
    // Before the cell under the pointer (after it when over its right half).
    int row = m->rowCount();
    const QPoint pos = e->position().toPoint();
    const QModelIndex at = indexAt(pos);
    if (at.isValid()) {
      row = at.row();
      if (pos.x() > visualRect(at).center().x()) ++row;
    }
    const bool own = e->source() == this;
    m->dropMimeData(e->mimeData(), own ? Qt::MoveAction : Qt::CopyAction, row, 0, QModelIndex());
    // Reported as a copy: the drag's source must not remove the moved rows afterwards.
    e->setDropAction(Qt::CopyAction);
    e->accept();
  });
}

// ---- the window ----

TMakerWindow::TMakerWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MakerWindow");
  Player = pack::PlayerBeside();
  // The Ask, Report, Offer and Run members hold the calls that open a dialog or start a show.
  // Methods such as OpenShow, MaybeSave and MakeShowTo call the member, not the dialog, so an
  // answer can be supplied by replacing the member before the method runs. Each captures this and
  // must not outlive the window.
  AskShowPath = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, tr("Make show"), suggested);
  };
  AskOpenProjectPath = [this] {
    return QFileDialog::getOpenFileName(this, tr("Open project"), QDir::homePath(),
                                        tr("Quorvex projects (*.qvproj)"));
  };
  AskSaveProjectPath = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, tr("Save project"), suggested,
                                        tr("Quorvex projects (*.qvproj)"));
  };
  AskOpenShowPath = [this] {
    return QFileDialog::getOpenFileName(this, tr("Open show"), QDir::homePath());
  };
  AskShowPassword = [this](const QString& show) -> std::optional<std::string> {
    bool ok = false;
    const QString pw = QInputDialog::getText(
        this, tr("Password"),
        tr("The show %1 is protected by a password:").arg(QFileInfo(show).fileName()),
        QLineEdit::Password, QString(), &ok);
    // Cancel gives nullopt and ends OpenShow. OK with nothing typed gives an empty string, which
    // still counts as a password to try.
    if (!ok) return std::nullopt;
    return pw.toStdString();
  };
  AskUnsaved = [this] {
    return QMessageBox::question(
        this, tr("Unsaved changes"),
        tr("The project %1 has changes that are not saved. Save them?")
            .arg(FDocument.File().empty() ? tr("Untitled") : QFileInfo(ProjectFile()).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };
  AskMakeThin = [this](const QString& why) {
    return QMessageBox::question(this, tr("Make show"),
                                 why + "\n\n" +
                                     tr("Make a thin show instead? It plays only where Quorvex "
                                        "is installed."),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
  };
  ReportError = [this](const QString& title, const QString& text) {
    QMessageBox::warning(this, title, text);
  };
  OfferMadeShow = [this](const QString& show, const QString& text) {
    QMessageBox box(QMessageBox::Information, tr("Show made"), text, QMessageBox::Close, this);
    QPushButton* play = box.addButton(tr("Play"), QMessageBox::AcceptRole);
    QPushButton* folder = box.addButton(tr("Show in folder"), QMessageBox::ActionRole);
    play->setAccessibleName(tr("Play the new show"));
    folder->setAccessibleName(tr("Show the new show in its folder"));
    box.setDefaultButton(play);
    box.exec();
    if (box.clickedButton() == play) {
      if (!QProcess::startDetached(show, {}))
        ReportError(tr("Play"), tr("The show %1 could not be started.").arg(show));
    } else if (box.clickedButton() == folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(show).absolutePath()));
    }
  };
  // The start time is read from the property that Preview sets before it builds anything, so
  // Preview has to be the one that leads here.
  RunPreview = [this](const QString& show, int startRecord) {
    RunPreviewShow(show, startRecord, screen(), property("qvPreviewStart").toLongLong());
  };

  RunMotionDialog = [](TMotionDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

  {
    TPictureSource::TOptions options;
    // The caption preview's picture is fitted near the preview's size, at the size the
    // builder looks for faces at (the pan and zoom preview finds them in it); the
    // grid's thumbnails at their own.
    options.FitWithin = pack::FaceSearchSize();
    options.ThumbnailWithin = kThumbSize;
    // 32 shifted left by 20 is 33,554,432 bytes, or 32 MiB. The LL keeps the shift in 64 bits, so
    // a larger budget would not overflow an int.
    options.BudgetBytes = 32LL << 20;
    FSource = std::make_unique<TPictureSource>(options);
    // One thread means one search for faces at a time. The others queue, and each checks when its
    // turn comes whether its picture is still the wanted one, so quick steps through the grid do
    // not pile up work.
    FFacePool.setMaxThreadCount(1);
    FFaceAnswers = new TCallReceiver(this);
  }
  FPictures = new TPictureModel(FDocument.Project(), *FSource, this);
  FMusicModel = new TMusicListModel(FDocument.Project(), this);
  FJob = new TMakeJob(this);
  connect(FJob, &TMakeJob::Finished, this, &TMakerWindow::MakeFinished);
  connect(FJob, &TMakeJob::Progress, this, [this](int done, int total, const QString& current) {
    GuardEvent("MakeProgress", [&] {
      // setValue of a modal progress dialog runs the event loop, where the build's end
      // may close the dialog: the label goes first, the value last.
      if (!FProgress) return;
      if (!current.isEmpty()) FProgress->setLabelText(tr("Adding %1").arg(current));
      // A maximum of 0 would turn the bar into a busy indicator, so total is raised to at least 1.
      // The value is held to the same limit: with total 4, a done of 5 is shown as 4.
      FProgress->setMaximum(std::max(total, 1));
      FProgress->setValue(std::min(done, std::max(total, 1)));
    });
  });
  // The order matters: BuildParts hands FPictures and FMusicModel to the views, so they must exist
  // by now, and BuildMenus adds actions to FGrid, which BuildParts makes.
  BuildParts();
  BuildMenus();
  setAcceptDrops(true);
  resize(1200, 800);
  FPanel->SetProject(FDocument.Project().Settings, FDocument.Project().Package);
  // Comes after SetProject, so that a Changed signal sent while the panel is filled could not
  // leave a new window marked as having unsaved changes.
  SetModified(false);
  UpdateTitle();
  UpdateStatus();
}

TMakerWindow::~TMakerWindow() {
  // The source and the face worker stop before the window's children go: no answer may
  // reach them.
  FSource->Cancel();
  // clear drops the searches still queued, then the wait covers the one that is running. That task
  // uses FFaceWantedLock and FFaceAnswers through this, so it must end before the members are
  // destroyed.
  FFacePool.clear();
  WaitPoolIdle(FFacePool);
}

void TMakerWindow::dragEnterEvent(QDragEnterEvent* e) {
  GuardEvent("TMakerWindow::dragEnterEvent", [&] {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  });
}

void TMakerWindow::dropEvent(QDropEvent* e) {
  UserAction("TMakerWindow::dropEvent", tr("Add files"), [&] {
    QStringList paths;
    // dragEnterEvent lets in any kind of link, so the sorting out happens here: web links are
    // dropped, and a drop with no local file is left unaccepted and adds nothing.
    for (const QUrl& u : e->mimeData()->urls())
      if (u.isLocalFile()) paths << u.toLocalFile();
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    AddPaths(paths);
  });
}

// Runs what a menu action or a drop asks for and turns an exception into a log entry and a message
// titled with what. Qt's event loop is not made for exceptions passing through it, so none may
// leave an event handler or slot. Exceptions not derived from std::exception carry no text to
// show, hence the second handler.
void TMakerWindow::UserAction(const char* where, const QString& what,
                              const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    LogSwallowed(where, e.what());
    ReportError(what, QString::fromStdString(e.what()));
  } catch (...) {
    LogSwallowed(where, nullptr);
    ReportError(what, tr("An unknown failure."));
  }
}

void TMakerWindow::BuildParts() {
  auto* central = new QSplitter(Qt::Horizontal, this);
  central->setObjectName("MainSplitter");

  auto* left = new QSplitter(Qt::Vertical, central);
  FGrid = new TPictureGrid(left);
  FGrid->setObjectName("PictureGrid");
  FGrid->setModel(FPictures);
  FGrid->setAccessibleName(tr("Pictures"));
  FGrid->setToolTip(
      tr("The pictures of the show in their order. Drag to reorder, drop "
         "files or folders here to add them, Delete removes the selected."));
  // setModel has to come before this: it creates the selection model. Setting another model later
  // would bring a new selection model, and this connection would stay with the old one.
  connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardEvent("SelectionChanged", [&] { SelectionChanged(); }); });
  // An edit may change which pictures come first, and the transition preview shows the first two,
  // so it is refreshed along with the status.
  connect(FPictures, &TPictureModel::Edited, this, [this] {
    SetModified(true);
    UpdateStatus();
    UpdatePreviews();
  });
  connect(FPictures, &TPictureModel::MusicAdded, this, [this] { FMusicModel->ItemsAppended(); });
  connect(FPictures, &TPictureModel::AddProblems, this, [this](const QStringList& problems) {
    ReportError(tr("Some files were not added"), problems.join('\n'));
  });
  connect(FPictures, &TPictureModel::RowsPlaced, this, [this](int first, int count) {
    // The selection's range includes both ends: first 3 and count 2 select rows 3 and 4.
    QItemSelection sel(FPictures->index(first), FPictures->index(first + count - 1));
    FGrid->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
  });
  connect(FPictures, &TPictureModel::ThumbnailReady, this, [this](int row) {
    GuardEvent("ThumbnailReady", [&] {
      UpdateStatus();
      // The transition preview uses rows 0 and 1 alone, so a thumbnail further down does not touch
      // it.
      if (row < 2) UpdatePreviews();
    });
  });

  auto* musicBox = new QWidget(left);
  auto* musicLayout = new QVBoxLayout(musicBox);
  musicLayout->setContentsMargins(0, 0, 0, 0);
  auto* musicLabel = new QLabel(tr("&Music"), musicBox);
  FMusic = new QTreeView(musicBox);
  FMusic->setObjectName("MusicList");
  musicLabel->setBuddy(FMusic);
  FMusic->setModel(FMusicModel);
  FMusic->setRootIsDecorated(false);
  FMusic->setItemsExpandable(false);
  FMusic->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FMusic->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FMusic->header()->setStretchLastSection(false);
  FMusic->setAccessibleName(tr("Music"));
  FMusic->setToolTip(tr("The music played during the show, in this order."));
  auto* buttons = new QHBoxLayout;
  auto makeButton = [&](const QString& text, const QString& tip, const char* name) {
    auto* b = new QPushButton(text, musicBox);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    buttons->addWidget(b);
    return b;
  };
  FMusicAdd = makeButton(tr("Add…"), tr("Add music files"), "MusicAdd");
  FMusicRemove = makeButton(tr("Remove"), tr("Remove the selected tracks"), "MusicRemove");
  FMusicUp = makeButton(tr("Up"), tr("Move the selected track up"), "MusicUp");
  FMusicDown = makeButton(tr("Down"), tr("Move the selected track down"), "MusicDown");
  buttons->addStretch(1);
  musicLayout->addWidget(musicLabel);
  musicLayout->addWidget(FMusic);
  musicLayout->addLayout(buttons);
  connect(FMusicAdd, &QPushButton::clicked, this, [this] {
    GuardEvent("MusicAdd", [&] {
      const QStringList files =
          QFileDialog::getOpenFileNames(this, tr("Add music"), QDir::homePath(), MusicFilter());
      if (!files.isEmpty()) AddMusic(files);
    });
  });
  connect(FMusicRemove, &QPushButton::clicked, this,
          [this] { GuardEvent("MusicRemove", [&] { RemoveMusic(); }); });
  connect(FMusicUp, &QPushButton::clicked, this,
          [this] { GuardEvent("MusicUp", [&] { MoveMusic(-1); }); });
  connect(FMusicDown, &QPushButton::clicked, this,
          [this] { GuardEvent("MusicDown", [&] { MoveMusic(1); }); });
  left->addWidget(FGrid);
  left->addWidget(musicBox);
  left->setStretchFactor(0, 4);
  left->setStretchFactor(1, 1);

  auto* scroll = new QScrollArea(central);
  scroll->setObjectName("SettingsScroll");
  scroll->setAccessibleName(tr("Settings of the show"));
  scroll->setWidgetResizable(true);
  FPanel = new TSettingsPanel(scroll);
  FPanel->setObjectName("SettingsPanel");
  FPanel->setAccessibleName(tr("Settings"));
  scroll->setWidget(FPanel);
  scroll->setMinimumWidth(380);
  connect(FPanel, &TSettingsPanel::Changed, this, [this] {
    SetModified(true);
    // Motion just turned on: the selected picture's faces are looked for.
    const int row = SelectedRow();
    // FFaces also has an entry, with no rectangle in it, for a picture that was searched without
    // finding a face. count sees that entry too, so changing settings does not start over with
    // such a picture. SelectedRow may be -1, hence the test before the index.
    if (row >= 0 && Moving() && !FFaces.count(FDocument.Project().Pictures[size_t(row)].Key()))
      SelectionChanged();
  });
  central->addWidget(left);
  central->addWidget(scroll);
  central->setStretchFactor(0, 3);
  central->setStretchFactor(1, 1);
  // The settings are never narrower than their tabs; the grid takes the rest.
  scroll->setMinimumWidth(std::max(scroll->minimumWidth(), FPanel->TabsWidth() + 30));
  setCentralWidget(central);

  FStatus = new QLabel(this);
  FStatus->setObjectName("StatusLabel");
  FStatus->setAccessibleName(tr("Pictures and their size"));
  statusBar()->addWidget(FStatus, 1);

  setTabOrder(FGrid, FMusic);
  setTabOrder(FMusic, FMusicAdd);
  setTabOrder(FMusicAdd, FMusicRemove);
  setTabOrder(FMusicRemove, FMusicUp);
  setTabOrder(FMusicUp, FMusicDown);
  setTabOrder(FMusicDown, FPanel);
}

void TMakerWindow::BuildMenus() {
  // Builds a window action whose body runs inside UserAction, so the bodies below may throw. An
  // empty key leaves the action without a shortcut, and SP_CustomBase stands for no icon.
  auto action = [this](const QString& text, const QKeySequence& key, const QString& tip,
                       QStyle::StandardPixmap icon, std::function<void()> body) {
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    if (icon != QStyle::SP_CustomBase) a->setIcon(style()->standardIcon(icon));
    // The toolbar's text without the mnemonic: "&New" and the Chinese "新建(&N)" alike.
    static const QRegularExpression mnemonic(QStringLiteral("\\s*\\(&[^)]\\)|&"));
    a->setIconText(QString(text).remove(mnemonic));
    // The name used as the title of an error message: "&Open…" becomes "Open", without mnemonic or
    // dots.
    const QString what = QString(text).remove(mnemonic).remove(QStringLiteral("…"));
    connect(a, &QAction::triggered, this,
            [this, body, what] { UserAction("TMakerWindow action", what, body); });
    return a;
  };
  FActNew =
      action(tr("&New"), QKeySequence::New, tr("Start a new project"), QStyle::SP_FileIcon, [this] {
        if (MaybeSave()) NewProject();
      });
  FActOpen = action(tr("&Open…"), QKeySequence::Open, tr("Open a project"),
                    QStyle::SP_DialogOpenButton, [this] {
                      // The question about unsaved changes comes before the file dialog. Answering
                      // Discard does not yet drop anything: if the file dialog is then cancelled,
                      // the project stays open with its changes.
                      if (!MaybeSave()) return;
                      const QString f = AskOpenProjectPath();
                      if (!f.isEmpty()) OpenProject(f);
                    });
  FActOpenShow = action(tr("Open &show…"), QKeySequence(), tr("Open an existing show to change it"),
                        QStyle::SP_CustomBase, [this] {
                          if (!MaybeSave()) return;
                          const QString f = AskOpenShowPath();
                          if (!f.isEmpty()) OpenShow(f);
                        });
  FActSave = action(tr("&Save"), QKeySequence::Save, tr("Save the project"),
                    QStyle::SP_DialogSaveButton, [this] { SaveProject(); });
  FActSaveAs = action(tr("Save &as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                      tr("Save the project under another name"), QStyle::SP_CustomBase, [this] {
                        const QString f = AskSaveProjectPath(FDocument.File().empty()
                                                                 ? QDir::homePath() + "/" +
                                                                       tr("Untitled") + ".qvproj"
                                                                 : ProjectFile());
                        if (!f.isEmpty()) SaveProjectAs(f);
                      });
  FActMake = action(tr("&Make show…"), QKeySequence(Qt::CTRL | Qt::Key_M), tr("Make the show file"),
                    QStyle::SP_DialogApplyButton, [this] { MakeShow(); });
  FVideoExport = new TVideoExportRunner(this);
  QAction* exportVideo = action(
      tr("&Export video…"), QKeySequence(Qt::CTRL | Qt::Key_E),
      tr("Make the show into a video file"), QStyle::SP_CustomBase, [this] {
        QString name = QString::fromStdString(CurrentProject().Settings.SS_Caption).trimmed();
        // The caption becomes a file name, so characters that separate folders or are refused by
        // some file systems turn into underscores: "Sea 7/8: day 1" gives "Sea 7_8_ day 1". An
        // empty caption falls back to a translated default when Run is called.
        name.replace(QRegularExpression(R"([/\\:*?"<>|])"), "_");
        // Set before each Run, since FFaces grows as pictures are selected and the export should
        // have what is known by now.
        FVideoExport->KnownFaces = FoundFaces();
        FVideoExport->Run(
            CurrentProject(), FDocument.ShowPasswords(), Player,
            FDocument.File().empty() ? QDir::homePath() : QFileInfo(ProjectFile()).absolutePath(),
            name.isEmpty() ? tr("Slideshow") : name);
      });
  FActQuit = action(tr("&Quit"), QKeySequence::Quit, tr("Close the maker"), QStyle::SP_CustomBase,
                    [this] { close(); });

  FActAddPictures = action(tr("Add &pictures…"), QKeySequence(Qt::CTRL | Qt::Key_I),
                           tr("Add picture files"), QStyle::SP_FileDialogNewFolder, [this] {
                             const QStringList files = QFileDialog::getOpenFileNames(
                                 this, tr("Add pictures"), QDir::homePath());
                             if (!files.isEmpty()) AddPaths(files);
                           });
  FActAddFolder = action(tr("Add &folder…"), QKeySequence(), tr("Add every picture of a folder"),
                         QStyle::SP_DirIcon, [this] {
                           const QString dir = QFileDialog::getExistingDirectory(
                               this, tr("Add folder"), QDir::homePath());
                           if (!dir.isEmpty()) AddPaths({dir});
                         });
  FActAddMusic = action(
      tr("Add m&usic…"), QKeySequence(), tr("Add music files"), QStyle::SP_MediaVolume, [this] {
        const QStringList files =
            QFileDialog::getOpenFileNames(this, tr("Add music"), QDir::homePath(), MusicFilter());
        if (!files.isEmpty()) AddMusic(files);
      });
  // One Delete shortcut serves both lists, and the focus decides which one loses its selection.
  // Two actions with the same key in one window would be ambiguous, and Qt would trigger neither.
  FActRemove = action(tr("&Remove"), QKeySequence::Delete, tr("Remove the selected pictures"),
                      QStyle::SP_TrashIcon, [this] {
                        if (FMusic->hasFocus())
                          RemoveMusic();
                        else
                          RemoveSelected();
                      });
  FActRemove->setShortcutContext(Qt::WindowShortcut);
  FActSelectAll = action(tr("Select &all"), QKeySequence::SelectAll, tr("Select every picture"),
                         QStyle::SP_CustomBase, [this] { FGrid->selectAll(); });
  FActSortName =
      action(tr("Sort by &name"), QKeySequence(), tr("Sort the pictures by name"),
             QStyle::SP_CustomBase, [this] { SortPictures(project::TSort::ByName, false); });
  FActSortDate = action(tr("Sort by &date taken"), QKeySequence(),
                        tr("Sort the pictures by the date they were taken"), QStyle::SP_CustomBase,
                        [this] { SortPictures(project::TSort::ByDateTaken, false); });
  FActReverse = action(tr("Re&verse order"), QKeySequence(), tr("Reverse the pictures' order"),
                       QStyle::SP_CustomBase, [this] { FPictures->Reverse(); });
  FActPreview = action(tr("&Preview"), QKeySequence(Qt::Key_F5),
                       tr("Play the show as it is now, from the selected picture"),
                       QStyle::SP_MediaPlay, [this] { Preview(); });
  FActMotion = action(tr("Set &motion…"), QKeySequence(),
                      tr("Choose how the selected picture pans and zooms"), QStyle::SP_CustomBase,
                      [this] { SetMotion(); });

  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addActions({FActNew, FActOpen, FActOpenShow});
  file->addSeparator();
  file->addActions({FActSave, FActSaveAs});
  file->addSeparator();
  file->addActions({FActMake, exportVideo});
  file->addSeparator();
  file->addAction(FActQuit);
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->addActions({FActAddPictures, FActAddFolder, FActAddMusic});
  edit->addSeparator();
  edit->addActions({FActRemove, FActSelectAll});
  edit->addSeparator();
  edit->addActions({FActSortName, FActSortDate, FActReverse});
  edit->addSeparator();
  edit->addAction(FActMotion);
  // The grid's context menu: what applies to the pictures under the pointer.
  FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With ActionsContextMenu the menu is made from the widget's own action list, so an action shows
  // up there only when it is added to the grid itself.
  FGrid->addActions({FActMotion, FActRemove});
  QMenu* show = menuBar()->addMenu(tr("&Show"));
  show->addAction(FActPreview);
  show->addActions({FActMake, exportVideo});

  QToolBar* bar = addToolBar(tr("Main"));
  bar->setObjectName("MainToolBar");
  bar->setAccessibleName(tr("Main toolbar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addActions({FActNew, FActOpen, FActSave});
  bar->addSeparator();
  bar->addActions({FActAddPictures, FActAddFolder, FActAddMusic, FActRemove});
  bar->addSeparator();
  bar->addActions({FActPreview, FActMake});
  for (QAction* a : bar->actions())
    if (QWidget* w = bar->widgetForAction(a)) w->setAccessibleName(a->toolTip());
}

// ---- state ----

void TMakerWindow::SetModified(bool on) {
  // Document and window each keep a flag: MaybeSave asks the document's, while the window's
  // controls the mark in the title. Changing them together here keeps the two in step.
  FDocument.SetModified(on);
  setWindowModified(on);
  UpdateTitle();
}

void TMakerWindow::UpdateTitle() {
  const QString name = QString::fromStdString(FDocument.Title(tr("Untitled").toStdString()));
  // Qt puts its sign for unsaved changes in place of [*] while setWindowModified is on and shows
  // nothing there otherwise. A translation of this text has to keep the marker.
  setWindowTitle(tr("%1[*] — Quorvex Maker").arg(name));
}

void TMakerWindow::UpdateStatus() {
  int64_t total = 0;
  int bad = 0;
  for (const auto& it : FDocument.Project().Pictures) {
    // A size of zero or less adds nothing to the total. The picture is still counted in the number
    // of pictures, and in the number that cannot be shown if it has a problem.
    if (it.Size > 0) total += it.Size;
    if (!it.Problem.empty()) ++bad;
  }
  QString text = tr("%n picture(s), %1", nullptr, int(FDocument.Project().Pictures.size()))
                     .arg(SizeText(total));
  if (bad > 0) text += " · " + tr("%n cannot be shown", nullptr, bad);
  text += " · " + tr("%n track(s)", nullptr, int(FDocument.Project().Music.size()));
  FStatus->setText(text);
}

// Returns a copy with the panel's settings and package put over the document's. Between saves the
// document's own Settings and Package may lag behind what the user sees, so saving and building
// must start from here; the copy can then be altered freely, as BuildPreviewShow does.
project::TProject TMakerWindow::CurrentProject() const {
  project::TProject p = FDocument.Project();
  p.Settings = FPanel->Settings();
  p.Package = FPanel->Package();
  return p;
}

// Called after FDocument has been given another project. The models get no data here: Reset makes
// them read the document's project again, and until then the views would describe rows that are
// gone.
void TMakerWindow::ShowDocument() {
  FPictures->Reset();
  FPanel->SetProject(FDocument.Project().Settings, FDocument.Project().Package);
  FMusicModel->Reset();
  // Taken from the document and not simply set to false, because a show opened as a new project
  // has not been saved yet.
  setWindowModified(FDocument.Modified());
  UpdateTitle();
  UpdateStatus();
  UpdatePreviews();
}

void TMakerWindow::NewProject() {
  FDocument.New();
  ShowDocument();
}

// Reports a failure itself and returns false. ShowDocument runs only once Open has returned, so
// when Open throws, the views are not reset.
bool TMakerWindow::OpenProject(const QString& file) {
  try {
    FDocument.Open(QFileInfo(file).absoluteFilePath().toStdString());
    ShowDocument();
    return true;
  } catch (const std::exception& e) {
    ReportError(
        tr("Open project"),
        tr("The project %1 cannot be opened: %2").arg(file, QString::fromStdString(e.what())));
    return false;
  }
}

// False means the project is not on disk, whether the write failed or the user gave up on choosing
// a name. MaybeSave passes this on, so a cancelled save dialog also stops the New, Open or Quit
// that led to it.
bool TMakerWindow::SaveProject() {
  if (FDocument.File().empty()) {
    const QString f = AskSaveProjectPath(QDir::homePath() + "/" + tr("Untitled") + ".qvproj");
    if (f.isEmpty()) return false;
    return SaveProjectAs(f);
  }
  return SaveProjectAs(ProjectFile());
}

bool TMakerWindow::SaveProjectAs(const QString& file) {
  const QString path = QFileInfo(file).absoluteFilePath();
  try {
    // The flag is cleared only after SaveAs has returned. If the write throws, the project still
    // counts as changed and the next Quit asks again.
    FDocument.SaveAs(CurrentProject(), path.toStdString());
    SetModified(false);
    return true;
  } catch (const std::exception& e) {
    ReportError(
        tr("Save project"),
        tr("The project cannot be saved as %1: %2").arg(path, QString::fromStdString(e.what())));
    return false;
  }
}

// True means the caller may replace or drop the project: nothing was changed, the save succeeded,
// or the user chose to discard. Cancel, also when the question is closed with Escape, ends in the
// default case.
bool TMakerWindow::MaybeSave() {
  if (!FDocument.Modified()) return true;
  switch (AskUnsaved()) {
    case QMessageBox::Save:
      return SaveProject();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void TMakerWindow::closeEvent(QCloseEvent* e) {
  bool close = true;
  GuardEvent("TMakerWindow::closeEvent", [&] {
    // A running build refuses the close before anything is asked about saving. The return leaves
    // just the lambda, so the decision is carried out of it in close and applied to the event
    // below.
    if (FJob->Running()) {
      ReportError(tr("Quit"), tr("A show is being made. Cancel it first."));
      close = false;
      return;
    }
    close = MaybeSave();
  });
  if (close)
    e->accept();
  else
    e->ignore();
}

// ---- pictures and music ----

void TMakerWindow::AddPaths(const QStringList& paths) {
  std::vector<std::string> skipped;
  FPictures->AddPaths(paths, -1, skipped);
  UpdateStatus();
}

void TMakerWindow::RemoveSelected() {
  const auto rows = FGrid->SelectedRows();
  if (rows.empty()) return;
  FPictures->RemoveRowList(rows);
  // rowCount is the number after the removal. Of 10 pictures, removing rows 3 and 4 selects row 3,
  // the picture that followed them; removing 8 and 9 gives min(8, 7), the new last row. When none
  // are left this is min(0, -1), and nothing is selected.
  const int next = std::min(rows.front(), FPictures->rowCount() - 1);
  if (next >= 0) FGrid->setCurrentIndex(FPictures->index(next));
}

void TMakerWindow::SortPictures(project::TSort by, bool reversed) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FPictures->Sort(by, reversed);
  QApplication::restoreOverrideCursor();
}

void TMakerWindow::AddMusic(const QStringList& files) {
  std::vector<std::string> inputs, skipped;
  for (const QString& f : files) inputs.push_back(f.toStdString());
  // Music only: a picture picked here is not added to the pictures by mistake.
  std::vector<std::string> music;
  for (const auto& f : inputs)
    if (project::IsMusicName(f))
      music.push_back(f);
    else
      skipped.push_back(f + ": " + tr("not a music file").toStdString());
  if (!music.empty()) {
    // The list of skipped files already holds those refused by name and is passed on here, so that
    // one message at the end can tell of both. With no music among the files, the project is not
    // marked as changed.
    project::AddInputs(FDocument.Project(), music, -1, skipped);
    FMusicModel->ItemsAppended();
    SetModified(true);
    UpdateStatus();
  }
  if (!skipped.empty()) ReportError(tr("Some files were not added"), ListText(skipped));
}

void TMakerWindow::RemoveMusic() {
  std::vector<int> rows;
  // selectedRows gives one index for each selected row. selectedIndexes would give one for each
  // column, and the same track would be listed several times.
  for (const QModelIndex& i : FMusic->selectionModel()->selectedRows()) rows.push_back(i.row());
  if (rows.empty()) return;
  FMusicModel->Remove(rows);
  SetModified(true);
  UpdateStatus();
}

// Without a current track row is -1, and Move has to refuse it, as it does a step past either end.
// The current index follows the track, so pressing Up twice on row 2 takes it to row 1 and then
// row 0.
void TMakerWindow::MoveMusic(int delta) {
  const int row = FMusic->currentIndex().row();
  if (!FMusicModel->Move(row, delta)) return;
  FMusic->setCurrentIndex(FMusicModel->index(row + delta, 0));
  SetModified(true);
}

// Prefers the current cell, which follows the keyboard and the last click, and falls back to the
// lowest selected row. The result is either -1 or a valid row, so callers test for a negative
// value and may then index Pictures with it.
int TMakerWindow::SelectedRow() const {
  const auto rows = FGrid->SelectedRows();
  const int row = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row()
                  : rows.empty()                  ? -1
                                                  : rows.front();
  return row >= 0 && row < FPictures->rowCount() ? row : -1;
}

// Translates a grid row into a position in the made show, which leaves out pictures with a
// problem. With rows 0 to 3 and a problem at row 1, row 3 is record 2. The row's own picture is
// not looked at.
int TMakerWindow::RecordOfRow(int row) const {
  int record = 0;
  for (int i = 0; i < row && i < int(FDocument.Project().Pictures.size()); ++i)
    if (FDocument.Project().Pictures[size_t(i)].Problem.empty()) ++record;
  return record;
}

void TMakerWindow::SelectionChanged() {
  const int row = SelectedRow();
  if (row < 0) return;
  // A copy, because the answer arrives later through the event loop and the picture may have been
  // moved or removed by then.
  const project::TItem it = FDocument.Project().Pictures[size_t(row)];
  const int record = RecordOfRow(row);
  if (!it.Problem.empty()) return;
  // The caption is drawn on the picture at a size near the preview's, with the facts of
  // the whole picture, decoded by the source's workers.
  const uint64_t generation = ++FCaptionGeneration;
  // The answer carries the generation it was asked under. If row 2 is selected under generation 5
  // and row 3 under 6, the late picture of row 2 finds 5 unequal to 6 and is dropped; otherwise it
  // could replace the picture of row 3.
  FSource->Request(
      PictureKeyOf(it), TPictureLevel::Fitted, [this, generation, it, record](TDocumentPtr doc) {
        if (generation != FCaptionGeneration || !doc->Facts.Decoded) return;
        GuardEvent("SetCaptionPicture", [&] {
          FPanel->SetCaptionPicture(doc->Image, doc->Facts, it.StoredName, it.FileDateTime,
                                    doc->Facts.ExifDateTime);
          const std::optional<TMotionRect> focus =
              !it.Motion && Moving() ? FaceFocusOfItem(it, doc->Image, false) : std::nullopt;
          // Faces count only for a picture without a move of its own while motion is on. The first
          // time round focus is usually empty, as the search has just begun; its answer calls
          // SelectionChanged again, which then finds the result in FFaces.
          FPanel->SetMotionPicture(doc->Image, it.Motion, record, focus);
        });
      });
}

// FFaces tells "searched, no face" from "not searched" by an empty entry. The builder's map has
// rectangles only, so the empty entries are left out.
std::map<std::string, TMotionRect> TMakerWindow::FoundFaces() const {
  std::map<std::string, TMotionRect> found;
  for (const auto& [key, focus] : FFaces)
    if (focus) found[key] = *focus;
  return found;
}

bool TMakerWindow::Moving() const {
  return FPanel->Package().Motion != TMotionMode::Off;
}

// Answers from FFaces when the picture was searched before. Otherwise it searches at once when
// wait is set, or queues a search on FFacePool and returns nullopt. So without wait, nullopt may
// mean that there is no face or that the answer is not there yet.
std::optional<TMotionRect> TMakerWindow::FaceFocusOfItem(const project::TItem& it,
                                                         const QImage& picture, bool wait) {
  const std::string key = it.Key();
  if (auto found = FFaces.find(key); found != FFaces.end()) return found->second;
  if (wait) {
    TBusyCursor busy;  // the dialog needs the move now
    return FFaces[key] = pack::FaceFocusOf(picture);
  }
  {
    // FFaceWanted is read by the pool's thread, so it needs the lock. FFaces and FFacesAsked have
    // none: they are used on the window's thread alone, and the task sends its answer there with
    // PostCall.
    std::lock_guard lock(FFaceWantedLock);
    FFaceWanted = key;
  }
  if (!FFacesAsked.insert(key).second) return std::nullopt;  // on its way
  StartPoolTask(FFacePool, [this, key, picture] {
    // The lock is held just for the comparison, as the window's thread takes it on a new selection
    // and must not wait for a whole search. If B and C were selected while A was searched, B's
    // task finds C wanted and skips its own search.
    bool wanted;
    {
      std::lock_guard lock(FFaceWantedLock);
      wanted = FFaceWanted == key;
    }
    std::optional<TMotionRect> focus;
    if (wanted) focus = pack::FaceFocusOf(picture);
    // Posted even when the search was skipped, because the key has to leave FFacesAsked. If it
    // stayed, the insert above would keep failing and the picture would never be searched again.
    PostCall(FFaceAnswers, [this, key, wanted, focus] {
      GuardEvent("FacesFound", [&] {
        FFacesAsked.erase(key);
        if (!wanted) return;  // asked again when it is selected again
        FFaces[key] = focus;
        const int row = SelectedRow();
        if (row >= 0 && FDocument.Project().Pictures[size_t(row)].Key() == key)
          SelectionChanged();  // the preview plays the move around the faces
      });
    });
  });
  return std::nullopt;
}

void TMakerWindow::UpdatePreviews() {
  FPanel->SetTransitionPictures(FPictures->Thumbnail(0), FPictures->Thumbnail(1));
  // The thumbnails of the first two are wanted even when the grid does not show them.
  if (FPictures->rowCount() > 0) FPictures->data(FPictures->index(0), Qt::DecorationRole);
  // The value returned is not used: asking for the decoration is what gets the thumbnail fetched.
  // When it is there, ThumbnailReady calls this method again, since rows 0 and 1 are the ones it
  // watches for.
  if (FPictures->rowCount() > 1) FPictures->data(FPictures->index(1), Qt::DecorationRole);
}

// ---- making, previewing and opening shows ----

bool TMakerWindow::MakeShowTo(const QString& out) {
  // One build at a time: FProgress, FMakingOut and FMakingThin have room for one job. A return of
  // true means that the worker has started, not that the show exists; the outcome comes to
  // MakeFinished.
  if (FJob->Running()) return false;
  const project::TProject p = CurrentProject();
  QString problems = ProblemsText(project::Check(p));
  std::optional<std::string> password;
  if (p.Package.Encrypted) {
    // Nothing typed in the password fields: the password of the show this project was
    // opened from makes it again (a password typed there always wins, or is refused).
    password = FPanel->Password();
    if (!password && FDocument.OpenedShowPassword() && PasswordFieldsEmpty())
      password = FDocument.OpenedShowPassword();
    if (!password) {
      // PasswordProblem explains a password that was typed but refused. When it has nothing to
      // say, there simply is no password. The line is added to the project's other problems, so
      // the user sees them all in one message.
      const std::string why = FPanel->PasswordProblem();
      if (!problems.isEmpty()) problems += '\n';
      problems += why.empty() ? tr("The show needs a password.") : QString::fromStdString(why);
    }
  }
  if (!problems.isEmpty()) {
    ReportError(tr("Make show"), tr("The show cannot be made yet:") + "\n" + problems);
    return false;
  }
  TMakeRequest r;
  r.Project = p;
  r.Out = QFileInfo(out).absoluteFilePath().toStdString();
  r.Password = password;
  r.ShowPasswords = FDocument.ShowPasswords();
  // The head the command line would give the show; without a portable runtime the user
  // is asked whether a thin show will do.
  pack::THeadRequest head{ForceThin || p.Package.Thin, Player, std::nullopt};
  try {
    // The inner try handles a missing runtime: if the user agrees, the head is chosen again as a
    // thin one. Refusing, or another kind of problem, throws on to the outer handler. A NoRuntime
    // that arrives there is not reported, because the question has already told the user about it.
    try {
      r.Head = pack::ChooseHead(head).Path;
    } catch (const project::EMakeError& e) {
      if (e.Problem.Kind != project::TProblemKind::NoRuntime ||
          !AskMakeThin(ProblemText(e.Problem)))
        throw;
      head.Thin = true;
      r.Head = pack::ChooseHead(head).Path;
    }
  } catch (const project::EMakeError& e) {
    if (e.Problem.Kind != project::TProblemKind::NoRuntime)
      ReportError(tr("Make show"), tr("The show %1 could not be made: %2")
                                       .arg(QFileInfo(out).fileName(), ProblemText(e.Problem)));
    return false;
  }
  // Kept for MakeFinished, whose report does not say where the show went or which head it has.
  // head.Thin is read after the question above, so a yes given there counts.
  FMakingThin = head.Thin;
  FMakingOut = QString::fromStdString(r.Out);

  FProgress = new QProgressDialog(tr("Making %1").arg(QFileInfo(out).fileName()), tr("Cancel"), 0,
                                  std::max<int>(1, int(p.Pictures.size() + p.Music.size())), this);
  FProgress->setObjectName("MakeProgress");
  FProgress->setWindowTitle(tr("Make show"));
  FProgress->setAccessibleName(tr("Progress of making the show"));
  FProgress->setWindowModality(Qt::WindowModal);
  FProgress->setMinimumDuration(0);
  // By default the dialog resets and hides itself when the value reaches the maximum. The worker
  // may still be finishing the file then, so closing is left to MakeFinished.
  FProgress->setAutoClose(false);
  FProgress->setAutoReset(false);
  connect(FProgress, &QProgressDialog::canceled, FJob, &TMakeJob::Cancel);
  // FProgress is ready before the worker starts. setValue on a modal dialog handles events, so
  // Progress and even Finished may arrive inside the call below and set FProgress to null; for
  // that reason nothing after it uses the dialog.
  FJob->Start(std::move(r));
  FProgress->setValue(0);
  return true;
}

void TMakerWindow::MakeShow() {
  // Checks the project before asking for a file name, so the user does not choose one in vain.
  // MakeShowTo checks again because it can also be called directly, so the password condition
  // below has to match the one there.
  const project::TProject p = CurrentProject();
  const std::vector<project::TProblem> problems = project::Check(p);
  if (!problems.empty()) {
    ReportError(tr("Make show"),
                tr("The show cannot be made yet:") + "\n" + ProblemsText(problems));
    return;
  }
  if (p.Package.Encrypted && !FPanel->Password() &&
      !(FDocument.OpenedShowPassword() && PasswordFieldsEmpty())) {
    const std::string why = FPanel->PasswordProblem();
    ReportError(
        tr("Make show"),
        QString::fromStdString(why.empty() ? tr("The show needs a password.").toStdString() : why));
    return;
  }
  QString title = QString::fromStdString(p.Settings.SS_Caption).trimmed();
  title.replace(QRegularExpression(R"([/\\:*?"<>|])"), "_");
  if (title.isEmpty()) title = tr("Slideshow");
  const QString folder =
      FDocument.File().empty() ? QDir::homePath() : QFileInfo(ProjectFile()).absolutePath();
  const QString out = AskShowPath(folder + "/" + title);
  if (out.isEmpty()) return;
  MakeShowTo(out);
}

void TMakerWindow::MakeFinished(bool ok, bool cancelled, const QString& error,
                                const pack::TBuildReport& report) {
  GuardEvent("TMakerWindow::MakeFinished", [&] {
    // The dialog goes before any message, which would otherwise open beside a modal progress
    // window. Setting FProgress to null makes Progress calls that come later return at once.
    if (FProgress) {
      FProgress->hide();
      // deleteLater and not delete: the end of the build may be delivered from inside the dialog's
      // own setValue, which still has to return.
      FProgress->deleteLater();
      FProgress = nullptr;
    }
    if (cancelled) return;
    if (!ok) {
      ReportError(
          tr("Make show"),
          tr("The show %1 could not be made: %2").arg(QFileInfo(FMakingOut).fileName(), error));
      return;
    }
    QString text = tr("The show %1 was made with %n picture(s).", nullptr, report.Images)
                       .arg(QFileInfo(FMakingOut).fileName());
    if (report.Tracks > 0) text += " " + tr("Its music: %n track(s).", nullptr, report.Tracks);
    if (!report.Skipped.empty())
      text += "\n\n" + tr("Not stored:") + "\n" + ProblemsText(report.Skipped);
    if (FMakingThin) text += "\n\n" + tr("It is a thin show: it plays where Quorvex is installed.");
    OfferMadeShow(FMakingOut, text);
  });
}

bool TMakerWindow::OpenShow(const QString& show) {
  const std::string path = QFileInfo(show).absoluteFilePath().toStdString();
  std::optional<std::string> password;
  // The first round tries without a password. Each AccessDenied asks for one and goes round again,
  // until the show opens, another problem ends the loop, or the user cancels. The message that the
  // password is wrong appears only from the second round on, when one has actually been tried.
  for (;;) {
    try {
      project::TProject p = pack::ProjectFromShow(path, password);
      // Reached only when ProjectFromShow has accepted the password, so a mistyped one never gets
      // into the session.
      if (password) {
        // No reader of the grid is at work while the session's passwords change.
        FPictures->StopWorkers();
        // The grid's readers open the show through the default session.
        Sessions().DefaultSession().AddPassword(*password);
      }
      // A new project, not saved yet.
      FDocument.OpenFromShow(std::move(p), path, password);
      ShowDocument();
      return true;
    } catch (const std::exception& e) {
      if (pack::ProblemOf(e).Kind == project::TProblemKind::AccessDenied) {
        if (password) ReportError(tr("Open show"), tr("The password does not open %1.").arg(show));
        password = AskShowPassword(show);
        if (password) continue;
        return false;
      }
      ReportError(
          tr("Open show"),
          tr("The show %1 cannot be opened: %2").arg(show, QString::fromStdString(e.what())));
      return false;
    }
  }
}

bool TMakerWindow::PasswordFieldsEmpty() const {
  return !FPanel->PasswordTyped();
}

int TMakerWindow::PreviewStartRecord() const {
  // Counts as BuildPreviewShow does, which also leaves out pictures with a problem, so the number
  // points at the selected picture in the preview. Without a selection the preview starts at
  // record 0.
  const int row = SelectedRow();
  return row < 0 ? 0 : RecordOfRow(row);
}

void TMakerWindow::SetMotion() {
  const int row = SelectedRow();
  if (row < 0) return;
  // A copy, since the dialog below runs an event loop in which the list of pictures may change; a
  // reference into the vector could then point at nothing.
  const project::TItem it = FDocument.Project().Pictures[size_t(row)];
  if (!it.Problem.empty()) {
    ReportError(tr("Set motion"), QString::fromStdString(it.Problem));
    return;
  }
  // The picture fitted as the caption preview has it, upright, with its full size for
  // the default move.
  const TDocumentPtr pic = FSource->Get(PictureKeyOf(it), TPictureLevel::Fitted);
  if (!pic->Facts.Decoded) {
    ReportError(tr("Set motion"),
                tr("The picture %1 cannot be read.").arg(QString::fromStdString(it.StoredName)));
    return;
  }
  const TSSExeSettings settings = CurrentProject().Settings;
  const double slideMs = SlideOnScreenMs(settings);
  QSize screenSize(1280, 720);
  if (const QScreen* s = screen(); s && !s->geometry().isEmpty()) screenSize = s->geometry().size();
  // The full size comes from the picture's facts. Where those have none, the size of the fitted
  // image stands in, which has about the same proportions.
  const int w = pic->Facts.Width > 0 ? pic->Facts.Width : pic->Image.width();
  const int h = pic->Facts.Height > 0 ? pic->Facts.Height : pic->Image.height();
  // The default move keeps the faces in sight, as in the show that will be made.
  const TSlideMotion automatic =
      SlideMotionOf(TStoredMotion{std::nullopt, FaceFocusOfItem(it, pic->Image, true)}, w, h,
                    screenSize, slideMs, RecordOfRow(row));
  TMotionDialog dialog(pic->Image, it.Motion, automatic, slideMs, this);
  if (!RunMotionDialog(dialog)) return;
  const std::optional<TSlideMotion> motion = dialog.Motion();
  // The row may have gone while the dialog was open: the item is found again by its key.
  auto& pictures = FDocument.Project().Pictures;
  // The size is tested before the index, as there may be fewer pictures by now. If the row has
  // come to hold another picture, the chosen move is dropped and not given to that one.
  if (size_t(row) >= pictures.size() || pictures[size_t(row)].Key() != it.Key()) return;
  // Confirming the dialog without a change does not mark the project as changed. An empty motion
  // is a value as well: it takes away the picture's own move and brings back the default one.
  if (pictures[size_t(row)].Motion == motion) return;
  pictures[size_t(row)].Motion = motion;
  SetModified(true);
  SelectionChanged();  // the Playing tab's preview plays the new move
}

QString TMakerWindow::BuildPreviewShow() {
  project::TProject p = CurrentProject();
  // The preview shows the pictures and settings; it needs neither a password nor
  // compression.
  p.Package.Encrypted = false;
  p.Package.Compress = false;
  p.Package.Thumbnail.clear();
  // The filter keeps the order, so the pictures' positions here are the ones RecordOfRow computes
  // for the start of the preview.
  std::vector<project::TItem> pics;
  for (const auto& it : p.Pictures)
    if (it.Problem.empty()) pics.push_back(it);
  p.Pictures = std::move(pics);
  if (p.Pictures.empty()) {
    ReportError(tr("Preview"), tr("There is no picture to show."));
    return {};
  }
  // A member and not a local, because the folder has to outlast this method: the show in it is
  // played after the return. Preview deletes it when it is done.
  FPreviewDir = std::make_unique<QTemporaryDir>();
  if (!FPreviewDir->isValid()) {
    ReportError(tr("Preview"), tr("No temporary folder: %1").arg(FPreviewDir->errorString()));
    return {};
  }
  TMakeRequest r;
  r.Project = std::move(p);
  r.Out = FPreviewDir->filePath("preview").toStdString();
  r.ShowPasswords = FDocument.ShowPasswords();
  r.QuickLook = true;
  // The faces the previews found already: those pictures move around them as in the
  // made show (the quick look itself decodes nothing).
  r.KnownFaces = FoundFaces();
  // A large project takes a while even without decoding: after a second a progress
  // dialog shows, and its Cancel gives up the preview.
  QProgressDialog progress(tr("Preparing the preview…"), tr("Cancel"), 0,
                           int(r.Project.Pictures.size() + r.Project.Music.size()), this);
  progress.setWindowTitle(tr("Preview"));
  progress.setAccessibleName(tr("Progress of preparing the preview"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  try {
    // A thin head needs no portable runtime, so a preview never comes to the question that
    // MakeShowTo may ask.
    r.Head = pack::ChooseHead({true, Player, std::nullopt}).Path;
    // The build runs on the window's thread, so this callback is what keeps the dialog alive:
    // setValue on a modal dialog handles events, among them the click on Cancel. Returning false
    // then stops the build, and the preview ends without a message.
    pack::MakeShowFile(r, [&progress](int done, int, const std::string&) {
      progress.setValue(done);
      return !progress.wasCanceled();
    });
  } catch (const pack::EBuildCancelled&) {
    return {};
  } catch (const project::EMakeError& e) {
    ReportError(tr("Preview"), ProblemText(e.Problem));
    return {};
  }
  return QString::fromStdString(r.Out);
}

void TMakerWindow::Preview() {
  setProperty("qvPreviewStart", QDateTime::currentMSecsSinceEpoch());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The grid's thumbnails wait while the preview is built and played.
  FPictures->SetPaused(true);
  // Undoes the waiting state on every way out, an exception included. Qt keeps override cursors on
  // a stack, so the Cursor flag makes sure that restoring early and again in the destructor takes
  // off just one.
  struct TResume {
    TMakerWindow* W;
    bool Cursor = true;
    void RestoreCursor() {
      if (Cursor) QApplication::restoreOverrideCursor();
      Cursor = false;
    }
    ~TResume() {
      RestoreCursor();
      W->FPictures->SetPaused(false);
      // Deletes the temporary folder together with the show in it, so RunPreview must not return
      // while the show still needs its file.
      W->FPreviewDir.reset();
    }
  } resume{this};
  const QString show = BuildPreviewShow();
  if (qEnvironmentVariableIsSet("QV_MAKER_PREVIEW_BENCH"))
    std::printf(
        "preview show built: %lld ms\n",
        (long long)(QDateTime::currentMSecsSinceEpoch() - property("qvPreviewStart").toLongLong()));
  // The normal cursor comes back before the show plays, and also before the early return below. An
  // empty path needs no message here, as BuildPreviewShow has reported the reason or the user
  // cancelled.
  resume.RestoreCursor();
  if (show.isEmpty()) return;
  RunPreview(show, PreviewStartRecord());
  activateWindow();
}

}  // namespace qv::maker
