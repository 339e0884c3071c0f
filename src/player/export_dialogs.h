// The window side of the export: the overwrite question, the completion message, the
// busy cursor and the error box, around the export run of app/export.h.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <functional>
#include <memory>

#include "app/export.h"

class QWidget;

namespace qv {

class TBusyCursor;

class TExportDialogs : public TExportUi {
 public:
  // openFolder shows a folder in the desktop's file manager after the completion
  // message. parent must outlive the run.
  TExportDialogs(QWidget* parent, std::function<void(const QString&)> openFolder);
  ~TExportDialogs() override;

  void SetBusy(bool on) override;
  TOverwriteAnswer AskOverwrite(const std::string& storedName,
                                const std::string& targetPath) override;
  void ExportCompleted(int64_t count, const std::string& targetFolder) override;

 private:
  QWidget* FParent;
  std::function<void(const QString&)> FOpenFolder;
  std::unique_ptr<TBusyCursor> FBusy;
};

// Exports every stored file of the show into folder (an existing folder), asking and
// reporting through message boxes; a failure ends in the error box, titled with the
// application's name. Returns the run's result.
TExportResult RunExport(QWidget* parent, const std::string& databaseFile, int32_t startOffset,
                        const QString& folder, std::function<void(const QString&)> openFolder);

// Opens a folder in the desktop's file manager. Started from a portable show, the file
// manager gets the environment the show was started with (SetHostEnvironment), not the
// one the launcher made for the bundled libraries.
void OpenFolderInFileManager(const QString& folder);
void SetHostEnvironment(std::vector<std::string> env);

}  // namespace qv
