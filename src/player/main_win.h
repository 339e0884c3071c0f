// The start page (the program's main window) and the hub of a run: it owns the show
// settings, the start-up fields and the media catalogue, for the whole run, even when
// the page itself is never shown (a show that plays at once).
#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/settings_record.h"
#include "app/show_session.h"
#include "picture/picture_source.h"

namespace qv {

class TImageView;

class TMainWin : public QWidget {
  Q_OBJECT
 public:
  // Client size at design time, and the left panel's width.
  static constexpr int kDesignWidth = 642;
  static constexpr int kDesignHeight = 227;
  static constexpr int kPanel1Width = 299;

  // Builds the window and runs the start-up on the show file at databaseFile (the
  // running executable in the program; a built show in tests). Never throws: the
  // outcome is in StartupResult().
  explicit TMainWin(const std::string& databaseFile, QWidget* parent = nullptr);
  ~TMainWin() override;

  TStartupResult StartupResult() const { return Session.Result(); }

  // ---- the hub ----
  // The show: its start-up fields, its settings (absent when the package is damaged or
  // its settings could not be read) and its catalogue.
  TShowSession Session;
  // The pictures of both windows, made when a window first opens (player/windows.cpp).
  std::unique_ptr<TPictureSource> Pictures;

  // ---- components ----
  QFrame* Panel1 = nullptr;
  TImageView* ImageView = nullptr;
  QToolButton* BntPlay = nullptr;
  QToolButton* BntView = nullptr;
  QToolButton* BntExport = nullptr;
  QFrame* Panel2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  // ---- handlers ----
  void BntPlayClick();
  void BntViewClick();
  void BntExportClick();
  void Panel2Resize();
  // Applies the settings record to the window: caption, description, border, buttons.
  void ApplySettings(const TSSExeSettings& s);

  // The folder the export writes into; empty when the user cancels. Replaced by tests.
  std::function<QString()> ChooseExportFolder;
  // Opens a folder in the desktop's file manager. Replaced by tests.
  std::function<void(const QString&)> OpenFolder;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateComponents();
  void FormCreate(const std::string& databaseFile);
  bool FormKeyDown(QKeyEvent* e);
  bool Memo1KeyDown(QKeyEvent* e);
  void Memo1MouseMove();
  void LayoutPanels();
};

}  // namespace qv
