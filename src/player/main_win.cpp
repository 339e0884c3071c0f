/*
 * Builds the start page of a show, fills it from the opened show and turns clicks and keys into
 * actions. Construction has a fixed order: the widgets, then the application-wide event filter
 * that uses them, then the session, whose settings rename, move and hide those widgets. Play,
 * Browse and Export draw on the one Session the window owns. A size change travels from
 * resizeEvent through LayoutPanels and the event filter to the memo. Closing the page closes the
 * catalogue.
 */
#include "player/main_win.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <string_view>

#include "app/export.h"
#include "base/failure_guard.h"
#include "picture/picture_reader.h"
#include "player/button_icons.h"
#include "player/export_dialogs.h"
#include "player/windows.h"
#include "ui/audio_devices.h"
#include "ui/event_guard.h"
#include "ui/fonts.h"
#include "ui/image_view.h"
#include "ui/message_box.h"

namespace qv {

namespace {

// Spaces and control characters at either end do not count as a description.
bool IsBlankDescription(std::string_view s) {
  // Unsigned, because the bytes of Chinese text in UTF-8 are 0x80 and above: as signed chars they
  // would be negative and count as blank.
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, TButtonIcon icon,
                        QRect geometry) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setIcon(MakeButtonIcon(icon));
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(SongFont(12, true));
  // A click leaves the keyboard focus where it was, so the memo keeps it.
  b->setFocusPolicy(Qt::NoFocus);
  b->setGeometry(geometry);
  return b;
}

QFrame* MakeWhitePanel(QWidget* parent, const char* name) {
  auto* p = new QFrame(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setFrameShape(QFrame::NoFrame);
  // Without this the panel would not paint its own Window colour and the grey of the page would
  // show through.
  p->setAutoFillBackground(true);
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, Qt::white);
  p->setPalette(pal);
  return p;
}

}  // namespace

TMainWin::TMainWin(const std::string& databaseFile, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainWin"));
  CreateComponents();
  OpenFolder = OpenFolderInFileManager;
  ChooseExportFolder = [this] {
    QFileDialog dialog(this, QString::fromUtf8(exporttext::kFolderDialogTitle));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Some hosts have no desktop folder on disk; the dialog then starts in the home folder.
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
    dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  // Comes after CreateComponents because eventFilter uses Memo1 and Panel2, and before FormCreate,
  // so it already runs while the show is being opened.
  qApp->installEventFilter(this);
  FormCreate(databaseFile);
  // Centred on the screen, at the size the settings left.
  if (QScreen* s = screen())
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TMainWin::~TMainWin() {
  // Taken off before the members are destroyed, so that no application-wide event runs through the
  // filter of a half-destroyed window.
  qApp->removeEventFilter(this);
}

void TMainWin::CreateComponents() {
  setWindowTitle(QStringLiteral("Quorvex 幻灯播放"));
  setFont(SongFont(12));
  // The face colour of buttons as the background.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);

  Panel1 = MakeWhitePanel(this, "Panel1");
  ImageView = new TImageView(Panel1);
  ImageView->setObjectName(QStringLiteral("ImageView"));
  // 6 + 293 = 299, so the preview ends exactly at the right edge of the panel (kPanel1Width).
  ImageView->setGeometry(6, 9, 293, 180);
  ImageView->SetBackgroundColor(Qt::white);
  ImageView->SetWheelEnabled(false);  // the wheel does nothing on the preview

  BntPlay = MakeButton(Panel1, "BntPlay", QStringLiteral("播放"), TButtonIcon::Play,
                       QRect(17, 196, 67, 27));
  BntView = MakeButton(Panel1, "BntView", QStringLiteral("浏览"), TButtonIcon::Browse,
                       QRect(103, 196, 80, 27));
  BntExport = MakeButton(Panel1, "BntExport", QStringLiteral("导出"), TButtonIcon::Export,
                         QRect(201, 196, 79, 27));
  connect(BntPlay, &QToolButton::clicked, this, [this] { BntPlayClick(); });
  connect(BntView, &QToolButton::clicked, this, [this] { BntViewClick(); });
  connect(BntExport, &QToolButton::clicked, this, [this] { BntExportClick(); });

  Panel2 = MakeWhitePanel(this, "Panel2");
  Panel2->installEventFilter(this);
  Memo1 = new QPlainTextEdit(Panel2);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFont(SongFont(14));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setGeometry(3, 7, 334, 212);
  // Without tracking, Qt reports moves only while a button is held, and Memo1MouseMove would miss
  // plain hovering.
  Memo1->viewport()->setMouseTracking(true);
  Memo1->viewport()->installEventFilter(this);

  resize(kDesignWidth, kDesignHeight);
  // A hidden window gets its resize event only when it is shown, so the panels are placed directly
  // here.
  LayoutPanels();
}

void TMainWin::FormCreate(const std::string& databaseFile) {
  // Nothing here reaches the user: the program entry turns the outcome into the
  // damaged-package box.
  Session.Open(databaseFile, [] { return WaveOutAvailable(); });
  // Without settings the page stays as CreateComponents left it; the caller learns why from
  // StartupResult().
  if (!Session.Settings()) return;
  SwallowFailures("TMainWin::FormCreate", [&] {
    // Settings go first, so trouble with the preview cannot cost the page its caption, description
    // and buttons.
    ApplySettings(*Session.Settings());
    // A preview that does not decode leaves the view blank.
    if (!Session.Thumbnail().empty()) {
      TPicture preview = ReadPicture(Session.Thumbnail());
      if (preview.Facts.Decoded) ImageView->SetPicture(preview.Image, preview.Facts);
    }
  });
}

void TMainWin::ApplySettings(const TSSExeSettings& s) {
  // An empty caption keeps the title given in CreateComponents, and the application title below
  // follows whichever won.
  if (!s.SS_Caption.empty()) setWindowTitle(QString::fromStdString(s.SS_Caption));
  SetApplicationTitle(windowTitle());

  if (!IsBlankDescription(s.SS_Description)) {
    // Lines end at CR LF, LF or a lone CR, as the show's author typed them.
    QString text = QString::fromStdString(s.SS_Description);
    // CR LF has to go first: replacing lone CRs before it would turn "a\r\nb" into two line breaks
    // instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Memo1->setPlainText(text);
    Memo1->show();
  } else {
    Memo1->hide();
    // A fixed window showing the left panel only, without a maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // 299 + 2 = 301 pixels wide, which leaves Panel2 a strip of 2. The height is kept from the
    // present size.
    setFixedSize(kPanel1Width + 2, height());
  }

  BntView->setVisible(s.SS_ViewButton);
  BntExport->setVisible(s.SS_ExportButton);
  // With both optional buttons on, all three keep their design places (x = 17, 103 and 201).
  // Otherwise the remaining ones move sideways so that no gap is left; y does not change.
  if (!s.SS_ViewButton && !s.SS_ExportButton) {
    BntPlay->move(126, BntPlay->y());
  } else if (s.SS_ViewButton && !s.SS_ExportButton) {
    BntPlay->move(64, BntPlay->y());
    BntView->move(163, BntView->y());
  } else if (!s.SS_ViewButton && s.SS_ExportButton) {
    BntPlay->move(64, BntPlay->y());
    BntExport->move(163, BntExport->y());
  }
}

void TMainWin::LayoutPanels() {
  Panel1->setGeometry(0, 0, kPanel1Width, height());
  // At the design width Panel2 gets 642 - 299 = 343 pixels. The lower bound keeps the width from
  // going negative in a window narrower than Panel1.
  Panel2->setGeometry(kPanel1Width, 0, std::max(0, width() - kPanel1Width), height());
}

void TMainWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPanels();
}

void TMainWin::Panel2Resize() {
  // A panel of 343 by 227 gives a memo of 336 by 217. The minimum of 40 keeps the size positive
  // when the panel is only a strip.
  Memo1->setGeometry(2, 5, std::max(40, Panel2->width() - 7), std::max(40, Panel2->height() - 10));
}

// Also called straight from the program entry for a show that plays at once, so it must work while
// the page is hidden.
void TMainWin::BntPlayClick() {
  GuardEvent("BntPlayClick", [this] { RunSlideShow(*this); });
}

void TMainWin::BntViewClick() {
  GuardEvent("BntViewClick", [this] { RunBrowser(*this); });
}

void TMainWin::BntExportClick() {
  GuardEvent("BntExportClick", [this] {
    // Calling an empty std::function would throw, so an unset chooser means no export.
    if (!ChooseExportFolder) return;
    QString folder = ChooseExportFolder();
    // Cancelled, or a place without a folder on disk: nothing to do, nothing to say.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    RunExport(this, Session.Startup().DatabaseFile, Session.Startup().StartOffset, folder,
              OpenFolder);
  });
}

// Returning true stops the key in eventFilter, so Escape closes the page whichever of its controls
// has the focus.
bool TMainWin::FormKeyDown(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) return false;
  close();
  return true;
}

bool TMainWin::Memo1KeyDown(QKeyEvent* e) {
  // Ctrl+A with Ctrl as the only modifier and no mouse button held selects all. The
  // memo's own select-all never runs: every other A with Ctrl is swallowed here.
  if (e->key() != Qt::Key_A || !(e->modifiers() & Qt::ControlModifier)) return false;
  // The keypad flag is masked out, so it does not count as a second modifier; Ctrl+Shift+A still
  // fails the comparison.
  const bool onlyCtrl = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
  if (onlyCtrl && QApplication::mouseButtons() == Qt::NoButton) Memo1->selectAll();
  return true;
}

void TMainWin::Memo1MouseMove() {
  GuardEvent("Memo1MouseMove", [this] {
    // Hovering is enough to give the memo the focus, so Ctrl+A reaches it without a click. The
    // test avoids setting the focus again on every move.
    if (!Memo1->hasFocus()) Memo1->setFocus(Qt::MouseFocusReason);
  });
}

bool TMainWin::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  GuardEvent("TMainWin::eventFilter", [&] {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // Keys reach the window before its controls.
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter hears the whole application: without this test, Escape in a dialog or another
        // window would close the page too. Receivers that are not widgets, such as the QWindow
        // behind the page, are passed over.
        if (!w || w->window() != this) break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key)) {
          handled = true;
        } else if (w == Memo1 || w == Memo1->viewport()) {
          handled = Memo1KeyDown(key);
        }
        break;
      }
      case QEvent::ShortcutOverride: {
        // Keeps the memo's built-in select-all from claiming Ctrl+Shift+A and friends.
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w == Memo1 && key->key() == Qt::Key_A) event->accept();
        break;
      }
      case QEvent::Resize:
        if (watched == Panel2) Panel2Resize();
        break;
      case QEvent::MouseMove:
        if (watched == Memo1->viewport()) Memo1MouseMove();
        break;
      default:
        break;
    }
  });
  // True ends delivery, so the control never sees a key handled above; everything else goes on as
  // usual.
  return handled || QWidget::eventFilter(watched, event);
}

void TMainWin::closeEvent(QCloseEvent* event) {
  // The catalogue is closed while the window and its Session still exist; the base class then
  // accepts the close.
  GuardEvent("FormClose", [this] { Session.Catalogue().Close(); });
  QWidget::closeEvent(event);
}

}  // namespace qv
