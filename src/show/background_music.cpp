/*
 * Drives one audio port through the catalogue's tracks, playing whatever file the catalogue has
 * ready and asking it for the next. Port callbacks and the poll timer feed back into the object,
 * where FActive, FStarting and FReleasing decide which signals count. The failure counter, shared
 * by starting, polling and track changes, bounds how many tracks are tried before silence.
 */
#include "show/background_music.h"

#include <algorithm>
#include <filesystem>

#include "base/failure_guard.h"

namespace qv {

namespace {

constexpr int kPollMs = 1000;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

TBackgroundMusic::TBackgroundMusic(TMediaCatalogue& catalogue, TAudioPort& audio,
                                   const TTimerFactory& timers)
    : FCatalogue(catalogue), FAudio(audio), FPoll(timers()) {
  FPoll->SetInterval(0);
  FPoll->OnTimer = [this] { TrackBarChange(); };
  FAudio.OnEndOfMedia = [this] { EndOfMedia(); };
  FAudio.OnError = [this] { PlayerError(); };
}

TBackgroundMusic::~TBackgroundMusic() {
  Deactivate();
  // The handlers capture this, and the port outlives the object, so they must not stay installed.
  FAudio.OnEndOfMedia = nullptr;
  FAudio.OnError = nullptr;
}

void TBackgroundMusic::StartMusic() {
  if (!IsFile(FCatalogue.MusicTempFile)) return;
  FFailuresInRow = 0;  // a new start may try the whole list again
  if (!StartTrack()) TrackFailed();
}

bool TBackgroundMusic::StartTrack() {
  Deactivate();  // the player is always made afresh
  FTrackPosition = 0;
  FTrackMax = 0;
  FActive = true;
  FPlaying = true;
  // While this is set, PlayerError only records the failure and EndOfMedia is ignored, so a
  // callback cannot re-enter SwitchTrack.
  FStarting = true;
  FStartFailed = false;
  const bool ok = SwallowFailures([&] {
    FAudio.SetSource(FCatalogue.MusicTempFile);
    FAudio.Play();
  });
  FStarting = false;
  // Armed even after a failed start; the callers' failure paths reach Deactivate, which disarms
  // it.
  FPoll->SetInterval(kPollMs);
  FPoll->SetEnabled(true);
  return ok && !FStartFailed;
}

void TBackgroundMusic::SeekMusic(int64_t Seconds) {
  if (!FActive) return;
  SwallowFailures([&] { FAudio.SetPositionMs(std::max<int64_t>(Seconds, 0) * 1000); });
}

void TBackgroundMusic::PauseMusic() {
  if (!FActive) return;
  SwallowFailures([&] { FAudio.Pause(); });
  FPlaying = false;
  FPoll->SetEnabled(false);
}

void TBackgroundMusic::ResumeMusic() {
  if (!FActive) return;
  SwallowFailures([&] { FAudio.Play(); });
  FPlaying = true;
  FPoll->SetEnabled(true);
}

void TBackgroundMusic::StopMusic() {
  Deactivate();
}

void TBackgroundMusic::Deactivate() {
  FPoll->SetEnabled(false);
  if (!FActive) return;
  FActive = false;
  FPlaying = false;
  FReleasing = true;
  SwallowFailures([&] { FAudio.Stop(); });
  SwallowFailures([&] { FAudio.Release(); });
  FReleasing = false;
}

void TBackgroundMusic::TrackBarChange() {
  if (!FActive || !FPlaying) return;
  int64_t duration = 0, position = 0;
  if (!SwallowFailures([&] {
        duration = FAudio.DurationMs();
        position = FAudio.PositionMs();
      }))
    return;
  // A duration of 61500 ms and a position of 2900 ms give 2 of 61; a duration of 0 holds both at
  // 0.
  FTrackMax = std::max<int64_t>(duration / kPollMs, 0);
  FTrackPosition = std::clamp<int64_t>(position / kPollMs, 0, FTrackMax);
  if (position > 0) FFailuresInRow = 0;  // this track really plays
}

void TBackgroundMusic::EndOfMedia() {
  if (!FActive || FStarting || FReleasing) return;
  // A finished track counts as played even if it ended before the first poll.
  FFailuresInRow = 0;
  if (!FCatalogue.HasMusic()) return;
  if (FCatalogue.MusicCount == 1) {
    // The only track plays again from its start, without being extracted again.
    SwallowFailures([&] { FAudio.Pause(); });
    FTrackPosition = 0;
    FTrackMax = 0;
    SeekMusic(0);
    ResumeMusic();
    return;
  }
  SwitchTrack();
}

void TBackgroundMusic::PlayerError() {
  if (FReleasing || !FActive) return;
  if (FStarting) {
    FStartFailed = true;  // the starter handles it when the port's call returns
    return;
  }
  TrackFailed();
}

void TBackgroundMusic::TrackFailed() {
  ++FFailuresInRow;
  // With three tracks, a first failure gives 1 and moves on; two more in SwitchTrack reach 3 and
  // end in silence. With one track the first failure already stops the music.
  if (!FCatalogue.HasMusic() || FFailuresInRow >= FCatalogue.MusicCount) {
    Deactivate();  // every track failed in a row: quiet, no endless retries
    return;
  }
  SwitchTrack();
}

void TBackgroundMusic::SwitchTrack() {
  for (;;) {
    Deactivate();
    if (FCatalogue.HasNextMusic())
      FCatalogue.NextMusic();
    else
      FCatalogue.FirstMusic();  // the list wraps to the first track of the same order
    if (IsFile(FCatalogue.MusicTempFile) && StartTrack()) return;
    // A missing file counts as a failure too, so the loop ends even when no track can be
    // extracted.
    if (++FFailuresInRow >= FCatalogue.MusicCount) {
      Deactivate();
      return;
    }
  }
}

void TBackgroundMusic::ChkMusicClick(bool checked) {
  if (!checked) {
    PauseMusic();
    return;
  }
  if (FMusicStarted) {
    ResumeMusic();
    return;
  }
  // Set even when the list is empty; later ticks then reach ResumeMusic, which does nothing while
  // inactive.
  FMusicStarted = true;
  if (FCatalogue.HasMusic()) {
    FCatalogue.FirstMusic();
    StartMusic();
  }
}

}  // namespace qv
