#include "music/background_music.h"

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
                                   const TTimerFactory& timers, TPostToOwner post)
    : FCatalogue(catalogue), FAudio(audio), FPost(std::move(post)), FPoll(timers()) {
  FPoll->SetInterval(0);
  FPoll->OnTimer = [this] { TrackBarChange(); };
  FAudio.OnEndOfMedia = [this] { EndOfMedia(); };
  FAudio.OnError = [this] { PlayerError(); };
}

TBackgroundMusic::TBackgroundMusic(TMediaCatalogue& catalogue, std::unique_ptr<TAudioPort> audio,
                                   const TTimerFactory& timers, TPostToOwner post)
    : FOwnedAudio(std::move(audio)),
      FCatalogue(catalogue),
      FAudio(*FOwnedAudio),
      FPost(std::move(post)),
      FPoll(timers()) {
  FPoll->SetInterval(0);
  FPoll->OnTimer = [this] { TrackBarChange(); };
  FAudio.OnEndOfMedia = [this] { EndOfMedia(); };
  FAudio.OnError = [this] { PlayerError(); };
}

TBackgroundMusic::~TBackgroundMusic() {
  Quiet();
  FAudio.OnEndOfMedia = nullptr;
  FAudio.OnError = nullptr;
}

void TBackgroundMusic::StartFirstMusic() {
  if (!FCatalogue.HasMusic()) return;
  FFailuresInRow = 0;  // a new start may try the whole list again
  FActive = true;
  FPlaying = true;
  RequestTrack(0);
}

void TBackgroundMusic::RequestTrack(int32_t Index) {
  // The player lets go of the old file before the catalogue deletes it.
  ReleasePlayer();
  FExtracting = true;
  FCatalogue.ExtractMusicAsync(Index, FPost, [this](bool ok) { TrackReady(ok); });
}

void TBackgroundMusic::TrackReady(bool ok) {
  FExtracting = false;
  if (!FActive) return;
  if (ok && IsFile(FCatalogue.MusicTempFile()) && StartTrack()) return;
  TrackFailed();
}

void TBackgroundMusic::StartMusic() {
  if (!IsFile(FCatalogue.MusicTempFile())) return;
  if (FExtracting) {
    FCatalogue.CancelMusicExtraction();
    FExtracting = false;
  }
  FFailuresInRow = 0;
  FActive = true;
  FPlaying = true;
  if (!StartTrack()) TrackFailed();
}

bool TBackgroundMusic::StartTrack() {
  ReleasePlayer();  // the player is always made afresh
  FLoaded = true;
  FStarting = true;
  FStartFailed = false;
  const bool ok = SwallowFailures([&] {
    FAudio.SetSource(FCatalogue.MusicTempFile());
    if (FPlaying) FAudio.Play();
  });
  FStarting = false;
  FPoll->SetInterval(kPollMs);
  FPoll->SetEnabled(FPlaying);
  return ok && !FStartFailed;
}

void TBackgroundMusic::SeekMusic(int64_t Seconds) {
  if (!FLoaded) return;
  SwallowFailures([&] { FAudio.SetPositionMs(std::max<int64_t>(Seconds, 0) * 1000); });
}

void TBackgroundMusic::PauseMusic() {
  if (!FActive) return;
  if (FLoaded) SwallowFailures([&] { FAudio.Pause(); });
  FPlaying = false;
  FPoll->SetEnabled(false);
}

void TBackgroundMusic::ResumeMusic() {
  if (!FActive) return;
  FPlaying = true;
  if (!FLoaded) return;  // the track on its way starts playing when it is ready
  SwallowFailures([&] { FAudio.Play(); });
  FPoll->SetEnabled(true);
}

void TBackgroundMusic::StopMusic() {
  Quiet();
}

void TBackgroundMusic::Quiet() {
  FActive = false;
  FPlaying = false;
  // Always: the worker's cursor closes with the window even when no track is on its
  // way, and a late result never reaches a stopped music.
  FCatalogue.CancelMusicExtraction();
  FExtracting = false;
  ReleasePlayer();
}

void TBackgroundMusic::ReleasePlayer() {
  FPoll->SetEnabled(false);
  FTrackPosition = 0;
  FTrackMax = 0;
  if (!FLoaded) return;
  FLoaded = false;
  FReleasing = true;
  SwallowFailures([&] { FAudio.Stop(); });
  SwallowFailures([&] { FAudio.Release(); });
  FReleasing = false;
}

void TBackgroundMusic::TrackBarChange() {
  if (!FLoaded || !FPlaying) return;
  int64_t duration = 0, position = 0;
  if (!SwallowFailures([&] {
        duration = FAudio.DurationMs();
        position = FAudio.PositionMs();
      }))
    return;
  FTrackMax = std::max<int64_t>(duration / kPollMs, 0);
  FTrackPosition = std::clamp<int64_t>(position / kPollMs, 0, FTrackMax);
  if (position > 0) FFailuresInRow = 0;  // this track really plays
}

void TBackgroundMusic::EndOfMedia() {
  if (!FLoaded || FStarting || FReleasing) return;
  FFailuresInRow = 0;
  if (!FCatalogue.HasMusic()) return;
  if (FCatalogue.MusicCount() == 1) {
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
  if (FReleasing || !FLoaded) return;
  if (FStarting) {
    FStartFailed = true;  // the starter handles it when the port's call returns
    return;
  }
  TrackFailed();
}

void TBackgroundMusic::TrackFailed() {
  ++FFailuresInRow;
  if (!FCatalogue.HasMusic() || FFailuresInRow >= FCatalogue.MusicCount()) {
    Quiet();  // every track failed in a row: quiet, no endless retries
    return;
  }
  SwitchTrack();
}

void TBackgroundMusic::SwitchTrack() {
  // The list wraps to the first track of the same order.
  RequestTrack(FCatalogue.HasNextMusic() ? FCatalogue.CurMusic() + 1 : 0);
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
  FMusicStarted = true;
  StartFirstMusic();
}

}  // namespace qv
