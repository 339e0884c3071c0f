#include "app/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "base/atomic_file.h"
#include "base/file_util.h"
#include "db/db_error.h"
#include "db/table.h"

namespace qv {

namespace {

EDatabaseError CannotCreate(const std::string& path) {
  return EDatabaseError(FormatMsg(exporttext::kCannotCreateFile, path));
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;  // a link, even a dangling one, is there
}

// Writes bytes as the file target, replacing what is there, and gives it the stored
// time. The content goes to a temporary file beside it first, flushed to the disk and
// renamed into place only when complete.
void SaveFile(const std::string& target, const TBytes& bytes, double fileDateTime) {
  try {
    TAtomicFile file(target);
    file.Write(bytes.data(), bytes.size());
    // A time outside the DOS range leaves the write time, as the helper decides.
    if (fileDateTime > 0) SetFileDateTime(file.TempPath(), fileDateTime);
    file.Commit();
  } catch (const EFileWriteError& e) {
    if (e.Step == EFileWriteError::TStep::Write || e.Step == EFileWriteError::TStep::Flush)
      throw EDatabaseError(msg::kStreamWriteError);
    throw CannotCreate(target);
  }
}

}  // namespace

std::string OverwriteQuestion(const std::string& storedName) {
  return "文件 \"" + storedName + "\" 已存在，要覆盖吗？";
}

std::string CompletionText(int64_t count, const std::string& targetFolder) {
  return std::to_string(count) + " 个文件已被复制到 " + targetFolder;
}

std::string ExportErrorText(const std::string& message) {
  const std::string kIdeographicStop = "。";
  if (message.empty() || message.back() == '.') return message;
  if (message.size() >= kIdeographicStop.size() &&
      message.compare(message.size() - kIdeographicStop.size(), std::string::npos,
                      kIdeographicStop) == 0)
    return message;
  return message + ".";
}

std::optional<std::string> ExportTargetPath(const std::string& folder,
                                            const std::string& storedName) {
  std::string name = FileNamePart(storedName);
  // With every separator cut away only these names still lead out of the folder (or
  // nowhere); a NUL would cut the path short. Without a folder the name would be taken
  // relative to the working directory.
  if (folder.empty() || name.empty() || name == "." || name == ".." ||
      name.find('\0') != std::string::npos)
    return std::nullopt;
  return folder + name;
}

void ExportTable(const std::string& tableName, const std::string& blobField, TExportRun& run) {
  TTinyTable t;
  t.SetDatabaseName(run.DatabaseFile);
  t.SetKestrinStartOffSet(run.StartOffset);
  t.SetTableName(tableName);
  t.SetReadOnly(true);
  t.Open();
  t.SetFilter("");
  t.SetFiltered(false);
  t.Refresh();
  for (t.First(); !t.Eof(); t.Next()) {
    const std::string stored = t.FieldByName(package::images::kFileName).AsString();
    const double fileDateTime = t.FieldByName(package::images::kFileDateTime).AsDateTime();
    const bool checked = run.Ui->WantsDigests();
    std::optional<std::string> digest;
    if (checked)
      if (TField* f = t.FindField(package::images::kSha256)) digest = f->AsString();
    std::unique_ptr<TTinyBlobStream> stream;
    try {
      stream = t.CreateBlobStream(t.FieldByName(blobField), bmRead);
    } catch (const EDatabaseError& e) {
      if (!checked) throw;
      throw EDatabaseError(stored + ": " + e.what());
    }
    if (stream->Size() == 0) continue;
    std::optional<std::string> target = ExportTargetPath(run.TargetFolder, stored);
    if (!target) throw CannotCreate(run.TargetFolder + FileNamePart(stored));
    if (run.AskBeforeOverwriting && Exists(*target)) {
      TOverwriteAnswer answer = run.Ui->AskOverwrite(stored, *target);
      if (answer == TOverwriteAnswer::No) continue;
      if (answer == TOverwriteAnswer::Cancel) {
        run.Cancelled = true;
        break;
      }
      if (answer == TOverwriteAnswer::YesToAll) run.AskBeforeOverwriting = false;
    }
    const TBytes& bytes = stream->Bytes();
    SaveFile(*target, bytes, fileDateTime);
    if (checked) run.Ui->FileWritten(stored, *target, bytes, digest);
    ++run.FileCount;
  }
  t.Close();
}

TExportResult ExportFiles(const std::string& databaseFile, int32_t startOffset,
                          const std::string& targetFolder, TExportUi& ui) {
  TExportRun run;
  run.DatabaseFile = databaseFile;
  run.StartOffset = startOffset;
  run.TargetFolder = AddBackslash(targetFolder);
  run.Ui = &ui;
  TExportResult result;
  ui.SetBusy(true);
  try {
    ExportTable(package::images::kTable, package::images::kImageData, run);
    if (!run.Cancelled) ExportTable(package::musics::kTable, package::musics::kMusicData, run);
  } catch (const EAbort&) {
    // The user abandoned the password prompt: nothing to report.
  } catch (const std::exception& e) {
    result.Error = e.what();
  } catch (...) {
    result.Error = msg::kGeneralError;
  }
  ui.SetBusy(false);
  result.FileCount = run.FileCount;
  result.Cancelled = run.Cancelled;
  if (run.FileCount > 0) ui.ExportCompleted(run.FileCount, run.TargetFolder);
  return result;
}

}  // namespace qv
