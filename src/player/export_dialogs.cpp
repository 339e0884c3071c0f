/*
 * Runs an export with its questions and messages in windows. RunExport passes a TExportDialogs to
 * ExportFiles as its user interface, then shows an error box if the result carries an error. The
 * dialogs object owns the busy cursor through FBusy. Opening a folder is separate and depends on
 * the environment stored by SetHostEnvironment, which must be called before the folder is opened
 * to have an effect.
 */
#include "player/export_dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include "ui/cursors.h"
#include "ui/message_box.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The normal cursor over a question asked while the busy cursor is on.
class TNormalCursorScope {
 public:
  explicit TNormalCursorScope(bool busy) : FOn(busy) {
    // Qt stacks override cursors, so the destructor's restore uncovers the one below; FOn keeps
    // push and pop paired.
    if (FOn) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~TNormalCursorScope() {
    if (FOn) QApplication::restoreOverrideCursor();
  }

 private:
  bool FOn;
};

}  // namespace

TExportDialogs::TExportDialogs(QWidget* parent, std::function<void(const QString&)> openFolder)
    : FParent(parent), FOpenFolder(std::move(openFolder)) {}

TExportDialogs::~TExportDialogs() {
  SetBusy(false);
}

void TExportDialogs::SetBusy(bool on) {
  // FBusy is both owner and state, so repeating a call with the same value changes nothing.
  if (on == bool(FBusy)) return;
  if (on)
    FBusy = std::make_unique<TBusyCursor>();
  else
    FBusy.reset();
}

TOverwriteAnswer TExportDialogs::AskOverwrite(const std::string& storedName,
                                              const std::string& targetPath) {
  TNormalCursorScope normal(FBusy != nullptr);
  // Esc and the close box answer "取消".
  switch (
      ShowMessage(FParent, TMsgKind::Confirmation, Q(OverwriteQuestion(storedName)),
                  {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel, TMsgButton::YesToAll})) {
    case TMsgButton::Yes:
      return TOverwriteAnswer::Yes;
    case TMsgButton::No:
      return TOverwriteAnswer::No;
    case TMsgButton::YesToAll:
      return TOverwriteAnswer::YesToAll;
    default:
      return TOverwriteAnswer::Cancel;
  }
}

void TExportDialogs::ExportCompleted(int64_t count, const std::string& targetFolder) {
  ShowMessage(FParent, TMsgKind::Information, Q(CompletionText(count, targetFolder)),
              {TMsgButton::Ok});
  // Calling an empty std::function would throw, so a caller may pass none.
  if (FOpenFolder) FOpenFolder(Q(targetFolder));
}

TExportResult RunExport(QWidget* parent, const std::string& databaseFile, int32_t startOffset,
                        const QString& folder, std::function<void(const QString&)> openFolder) {
  TExportResult result;
  {
    // The inner scope destroys the dialogs before the error box opens, and their destructor ends
    // the busy state even if the run left it on.
    TExportDialogs ui(parent, std::move(openFolder));
    result = ExportFiles(databaseFile, startOffset, folder.toStdString(), ui);
  }
  if (result.Error) {
    // The one box titled with the application's name rather than by its kind.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                    Q(ExportErrorText(*result.Error)), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(box.addButton(MsgCaption(TMsgButton::Ok), QMessageBox::AcceptRole));
    box.exec();
  }
  return result;
}

namespace {
std::vector<std::string>& HostEnvironment() {
  static std::vector<std::string> env;
  return env;
}
}  // namespace

void SetHostEnvironment(std::vector<std::string> env) { HostEnvironment() = std::move(env); }

void OpenFolderInFileManager(const QString& folder) {
  if (!HostEnvironment().empty()) {
    QProcess p;
    p.setProgram(QStringLiteral("xdg-open"));
    p.setArguments({folder});
    // Starts empty, so the child gets only the stored variables and inherits none of this
    // process's own.
    QProcessEnvironment env;
    for (const auto& e : HostEnvironment()) {
      // Splits at the first '=' only: "A=b=c" gives the name A and the value "b=c".
      size_t eq = e.find('=');
      env.insert(QString::fromStdString(e.substr(0, eq)), QString::fromStdString(e.substr(eq + 1)));
    }
    p.setProcessEnvironment(env);
    // Detached, the child outlives p; when it cannot be started, control falls through to Qt's own
    // way of opening the folder.
    if (p.startDetached()) return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace qv
