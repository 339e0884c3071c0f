// Opening a show: the package trailer of its file, its settings record and a catalogue
// over its package. The player's start page opens its own show this way, and the
// maker opens the show it previews the same way, so the two never differ in what a
// show is when it starts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "app/startup.h"

namespace qv {

// How opening a show went.
enum class TStartupResult {
  Ok,
  PackageDamaged,      // no package trailer that passes the check
  SettingsUnreadable,  // the trailer passes but the settings record cannot be read
  AccessDenied,        // an encrypted show and a wrong password
  Cancelled,           // the viewer cancelled the password prompt
};

class TShowSession {
 public:
  TShowSession() = default;
  TShowSession(const TShowSession&) = delete;
  TShowSession& operator=(const TShowSession&) = delete;

  // Reads the trailer of the show file and its settings record (an encrypted show asks
  // for its password through the session's prompt). When both can be read, the
  // catalogue takes the start-up fields, the settings and the audio check; its cursors
  // are opened by the windows. Never throws: the outcome is in Result().
  void Open(const std::string& showFile, std::function<bool()> waveOutAvailable);

  TStartupResult Result() const { return FResult; }
  // DatabaseFile, StartOffset, OSClass, … (StartOffset 0: the package is damaged).
  const TStartupState& Startup() const { return FStartup; }
  // Null unless Result() is Ok. The settings belong to the whole run: the slideshow may
  // change them for the windows that follow (it turns transitions off when the show's
  // list holds none).
  const TSSExeSettings* Settings() const { return FSettings.get(); }
  TSSExeSettings* Settings() { return FSettings.get(); }
  // The start page's picture as stored; empty when the show has none.
  const TBytes& Thumbnail() const { return FThumbnail; }
  TMediaCatalogue& Catalogue() { return FCatalogue; }
  const TMediaCatalogue& Catalogue() const { return FCatalogue; }

 private:
  TStartupResult FResult = TStartupResult::PackageDamaged;
  TStartupState FStartup;
  std::unique_ptr<TSSExeSettings> FSettings;
  TBytes FThumbnail;
  TMediaCatalogue FCatalogue;
};

}  // namespace qv
