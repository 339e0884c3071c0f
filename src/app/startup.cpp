/*
 * Finds the package in the host file, decodes its settings through a temporary read-only cursor,
 * and manages a private temporary folder. ReadStartupState supplies the file and offset that
 * LoadSettings takes, and its TempParent is a parent folder that TPrivateTempFolder can use.
 * Failures come back as values: a zero offset, a reason code or an empty path.
 */
#include "app/startup.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "app/kestrin_utils.h"
#include "app/package_check.h"
#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/table.h"

namespace qv {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bare file name such as "show" has no parent path, so the current folder "." stands in.
std::string ExecutableFolder(const std::string& exePath) {
  std::string folder = std::filesystem::path(exePath).parent_path().string();
  return AddBackslash(folder.empty() ? "." : folder);
}

}  // namespace

TStartupState ReadStartupState(const std::string& exePath) {
  TStartupState s;
  s.OSClass = GetOSClass();
  s.DatabaseFile = exePath;
  s.StartOffset = PackageStartOffset(exePath);
  // Without a package the temporary folder is not looked up, and TempParent stays empty.
  if (s.StartOffset == 0) return s;
  s.TempParent = GetTempFolder();
  if (!IsFolder(s.TempParent)) s.TempParent = ExecutableFolder(exePath);
  return s;
}

std::optional<TLoadedSettings> LoadSettings(const std::string& databaseFile, int32_t startOffset,
                                            TSettingsFailure* why) {
  auto fail = [why](TSettingsFailure reason) -> std::optional<TLoadedSettings> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (why) *why = TSettingsFailure::None;
  try {
    TTinyTable t;
    t.SetDatabaseName(databaseFile);
    t.SetKestrinStartOffSet(startOffset);
    t.SetTableName(package::settings::kTable);
    t.SetReadOnly(true);
    t.Open();
    t.SetFilter("");
    t.SetFiltered(false);
    t.Refresh();
    t.First();
    if (t.Eof()) return fail(TSettingsFailure::Unreadable);  // no record: nothing to decode
    TLoadedSettings out;
    {
      // The inner block destroys this stream before the preview's stream is opened.
      auto stream = t.CreateBlobStream(t.FieldByName(package::settings::kSettingData), bmRead);
      out.Settings = ReadSettingsRecord(stream->Bytes());
    }
    // The preview picture is optional: a record without one still starts the show.
    if (!SwallowFailures("LoadSettings preview", [&] {
          // A missing or non-blob field simply leaves the preview empty. A read that throws is
          // stopped here, before the outer handlers could discard the settings already decoded.
          if (TField* f = t.FindField(package::settings::kThumbnail); f && f->IsBlob())
            out.Thumbnail = t.CreateBlobStream(*f, bmRead)->Bytes();
        }))
      out.Thumbnail.clear();
    return out;
  } catch (const EAbort&) {
    return fail(TSettingsFailure::Cancelled);
  } catch (const EAccessDenied&) {
    return fail(TSettingsFailure::AccessDenied);
  } catch (...) {
    // The catch-all must come last, or it would hide the two specific reasons above.
    return fail(TSettingsFailure::Unreadable);
  }
}

TPrivateTempFolder::~TPrivateTempFolder() {
  if (FPath.empty()) return;
  // remove_all does not follow symbolic links, so nothing outside the folder goes.
  std::error_code ec;
  // FPath ends in '/', so parent_path() only strips that slash: "/tmp/quorvex-abc/" gives
  // "/tmp/quorvex-abc", the private folder itself.
  std::filesystem::remove_all(std::filesystem::path(FPath).parent_path(), ec);
}

const std::string& TPrivateTempFolder::Path() {
  if (!FPath.empty() || FParent.empty()) return FPath;
  std::string templ = AddBackslash(FParent) + "quorvex-XXXXXX";
  // mkdtemp picks an unused name and creates the folder with mode 0700.
  if (::mkdtemp(templ.data())) FPath = templ + "/";
  return FPath;
}

}  // namespace qv
