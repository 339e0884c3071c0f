/*
 * Runs the start-up steps in order, trailer, settings record, then catalogue, and turns the point
 * where they stop into one result. A failure inside the steps is swallowed, so callers learn of it
 * through the stored result.
 */
#include "app/show_session.h"

#include "base/failure_guard.h"

namespace qv {

void TShowSession::Open(const std::string& showFile, std::function<bool()> waveOutAvailable) {
  // Set before anything can fail, so the early return for offset 0 already reports the right
  // result.
  FResult = TStartupResult::PackageDamaged;
  FSettings.reset();
  FThumbnail.clear();
  const bool finished = SwallowFailures("TShowSession::Open", [&] {
    FStartup = ReadStartupState(showFile);
    if (FStartup.StartOffset == 0) return;
    TSettingsFailure why = TSettingsFailure::None;
    std::optional<TLoadedSettings> loaded =
        LoadSettings(FStartup.DatabaseFile, FStartup.StartOffset, &why);
    if (!loaded) {
      FResult = why == TSettingsFailure::AccessDenied ? TStartupResult::AccessDenied
                : why == TSettingsFailure::Cancelled  ? TStartupResult::Cancelled
                                                      : TStartupResult::SettingsUnreadable;
      return;
    }
    FSettings = std::make_unique<TSSExeSettings>(std::move(loaded->Settings));
    FThumbnail = std::move(loaded->Thumbnail);
    FCatalogue.SetStartup(FStartup);
    // The catalogue gets a plain pointer; the session keeps ownership of the settings.
    FCatalogue.UseSettings(FSettings.get());
    FCatalogue.SetWaveOutAvailable(std::move(waveOutAvailable));
    FResult = TStartupResult::Ok;
  });
  if (!finished && !FSettings) FResult = TStartupResult::PackageDamaged;
}

}  // namespace qv
