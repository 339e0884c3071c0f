// The start-up steps the start page runs before it shows anything: locating the
// package in the executable, reading the show settings, and the private temporary
// folder the music tracks are extracted into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_record.h"

namespace qv {

// The start-up fields of the start page (all paths UTF-8, folders ending in '/').
struct TStartupState {
  std::string DatabaseFile;  // the executable that hosts the package
  int32_t StartOffset = 0;   // from the package trailer; 0 when the package is invalid
  // The folder inside which the private temporary folder is made: the system
  // temporary folder, or the executable's folder when that does not exist. Empty
  // when the package is invalid.
  std::string TempParent;
  int32_t OSClass = 0;
  std::string MusicTempFile;  // always empty at start-up
  int64_t CurFileSize = 0;    // always 0 at start-up
};

// Fills the start-up fields for the executable at exePath. Reads only the package
// trailer; never throws.
TStartupState ReadStartupState(const std::string& exePath);

// What LoadSettings hands back: the decoded record and the start page's preview
// picture (the "thumbnail" blob; empty when the record has none).
struct TLoadedSettings {
  TSSExeSettings Settings;
  TBytes Thumbnail;
};

// Why LoadSettings gave nothing back.
enum class TSettingsFailure {
  None,
  Unreadable,    // missing table or record, a record that does not decode, a damaged file
  AccessDenied,  // an encrypted show and a password that does not open it
  Cancelled,     // the viewer cancelled the password prompt
};

// Reads the first record of the package's table "Settings" through a read-only cursor
// of its own on databaseFile at startOffset and decodes its "settingdata". nullopt
// when the table cannot be opened, is empty, or the record does not decode (the
// reason in *why when given); a thumbnail that cannot be read is given as empty.
std::optional<TLoadedSettings> LoadSettings(const std::string& databaseFile, int32_t startOffset,
                                            TSettingsFailure* why = nullptr);

// A folder only this process uses (mode 0700), made inside a parent folder on first
// use and removed with everything in it when the owner is destroyed.
class TPrivateTempFolder {
 public:
  TPrivateTempFolder() = default;
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

  // The folder in which Path() will create the private one (ending in '/'). Only has
  // an effect before the folder exists.
  void SetParent(const std::string& parent) { FParent = parent; }
  const std::string& Parent() const { return FParent; }

  // The private folder, ending in '/', created on the first call. Empty when there is
  // no parent or it cannot be created there; a later call tries again.
  const std::string& Path();
  bool Created() const { return !FPath.empty(); }

 private:
  std::string FParent;
  std::string FPath;
};

}  // namespace qv
