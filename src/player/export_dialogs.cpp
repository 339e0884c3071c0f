#include "player/export_dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "player/boxes.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The normal cursor over a question asked while the busy cursor is on.
class TNormalCursorScope {
 public:
  explicit TNormalCursorScope(bool busy) : FOn(busy) {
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
  if (on == FBusy) return;
  FBusy = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

TOverwriteAnswer TExportDialogs::AskOverwrite(const std::string& storedName,
                                              const std::string& targetPath) {
  using namespace exporttext;
  TNormalCursorScope normal(FBusy);
  // The buttons in the order they show; closing the box answers "取消".
  const QStringList buttons{kYes, kNo, kCancel, kYesToAll};
  static const TOverwriteAnswer kAnswers[] = {TOverwriteAnswer::Yes, TOverwriteAnswer::No,
                                              TOverwriteAnswer::Cancel, TOverwriteAnswer::YesToAll};
  int i = ShowBox(FParent, TBoxKind::Confirmation, Q(kQuestionTitle),
                  Q(OverwriteQuestion(storedName)), buttons, 2);
  return kAnswers[i];
}

void TExportDialogs::ExportCompleted(int64_t count, const std::string& targetFolder) {
  ShowBox(FParent, TBoxKind::Information, Q(exporttext::kCompletionTitle),
          Q(CompletionText(count, targetFolder)), {Q(exporttext::kOk)});
  if (FOpenFolder) FOpenFolder(Q(targetFolder));
}

TExportResult RunExport(QWidget* parent, const std::string& databaseFile, int32_t startOffset,
                        const QString& folder, std::function<void(const QString&)> openFolder) {
  TExportResult result;
  {
    TExportDialogs ui(parent, std::move(openFolder));
    result = ExportFiles(databaseFile, startOffset, folder.toStdString(), ui);
  }
  if (result.Error)
    ShowBox(parent, TBoxKind::Error, QGuiApplication::applicationDisplayName(),
            Q(ExportErrorText(*result.Error)), {Q(exporttext::kOk)});
  return result;
}

void OpenFolderInFileManager(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace qv
