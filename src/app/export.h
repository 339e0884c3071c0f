// The export of stored files: every image of "Images" and every track of "Musics" is
// written to a chosen folder under the file-name part of its stored name, with its
// stored modification time. Questions and the result go to a TExportUi: the start page
// answers with message boxes, quorvex-pack from its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace qv {

// Texts of the export's dialogs.
namespace exporttext {
inline constexpr const char* kFolderDialogTitle = "所有文件将被复制到选定的文件夹！";
inline constexpr const char* kQuestionTitle = "确认";    // question icon
inline constexpr const char* kCompletionTitle = "信息";  // information icon
inline constexpr const char* kYes = "是(&Y)";
inline constexpr const char* kNo = "否(&N)";
inline constexpr const char* kCancel = "取消";
inline constexpr const char* kYesToAll = "全部是(&A)";
inline constexpr const char* kOk = "确定";
inline constexpr const char* kCannotCreateFile = "不能创建文件 %s";
}  // namespace exporttext

enum class TOverwriteAnswer { Yes, No, Cancel, YesToAll };

class TExportUi {
 public:
  virtual ~TExportUi() = default;
  // Busy (hourglass) cursor on for the run, off before the completion message.
  virtual void SetBusy(bool on) {}
  // The target exists: may it be replaced? storedName is the record's "filename" as
  // stored; OverwriteQuestion(storedName) is the text to show. Closing the question
  // counts as Cancel. A thrown exception ends the run as a failure.
  virtual TOverwriteAnswer AskOverwrite(const std::string& storedName,
                                        const std::string& targetPath) = 0;
  // At least one file was written: show CompletionText(count, targetFolder), then open
  // the folder. Runs also when a failure ended the run.
  virtual void ExportCompleted(int64_t count, const std::string& targetFolder) = 0;

  // For tools that check what they write. When WantsDigests is true, the run reads each
  // record's "sha256" text (none when the table has no such field) and hands it with the
  // written bytes to FileWritten; a stored file that cannot be read then fails the run
  // with its stored name in the message. The player's export never asks for them.
  virtual bool WantsDigests() const { return false; }
  virtual void FileWritten(const std::string& storedName, const std::string& targetPath,
                           const TBytes& bytes, const std::optional<std::string>& digest) {}
};

// "文件 "<storedName>" 已存在，要覆盖吗？"
std::string OverwriteQuestion(const std::string& storedName);
// "<count> 个文件已被复制到 <targetFolder>"
std::string CompletionText(int64_t count, const std::string& targetFolder);
// A failure message as the error box shows it: with a full stop added unless it ends
// in one.
std::string ExportErrorText(const std::string& message);

// One export run. TargetFolder ends in '/'.
struct TExportRun {
  std::string DatabaseFile;  // a file path, or the name of an open database
  int32_t StartOffset = 0;
  std::string TargetFolder;
  TExportUi* Ui = nullptr;  // borrowed for the run; required
  int64_t FileCount = 0;
  bool AskBeforeOverwriting = true;
  bool Cancelled = false;
};

// The target path for a stored name inside folder, or nullopt when the file-name part
// (after the last '\', '/' or ':') is empty, "." or "..".
std::optional<std::string> ExportTargetPath(const std::string& folder,
                                            const std::string& storedName);

// Exports the records of one table with a read-only cursor of its own. A record with an
// empty blob is skipped without a question. A file is written under a temporary name in
// the target folder and renamed into place when complete, so a failure never leaves a
// partial file under the final name and never follows a link there. Throws
// EDatabaseError on a failure ("不能创建文件 %s" when the target cannot be created);
// files already written stay.
void ExportTable(const std::string& tableName, const std::string& blobField, TExportRun& run);

struct TExportResult {
  int64_t FileCount = 0;
  bool Cancelled = false;
  // The message of the failure that ended the run; none for success and for an
  // abandoned password prompt.
  std::optional<std::string> Error;
};

// Exports "Images" (blob "imagedata") and, unless cancelled, "Musics" ("musicdata") of
// the package into targetFolder ('/' appended when missing). Never throws for a failure of the run:
// the result carries it, after ExportCompleted ran.
TExportResult ExportFiles(const std::string& databaseFile, int32_t startOffset,
                          const std::string& targetFolder, TExportUi& ui);

}  // namespace qv
