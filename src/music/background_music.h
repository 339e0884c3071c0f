// The background music of the slideshow and the browser: one track of the catalogue
// at a time, extracted into the catalogue's private folder by its worker thread and
// played through an audio port once the file is ready, the list wrapping to the first
// track of the same order, a single track looping without being extracted again.
//
// The end of a track is taken from the player's end-of-media signal, so every track
// plays to its very end and tracks of any length are followed by the next. A track
// the player cannot play (or the catalogue cannot extract) is skipped; when every
// track of the list has failed in a row, the music goes quiet until it is started
// again. Nothing is ever reported: the show goes on without sound.
//
// Use, from the windows (both through TMusicPort):
//   slideshow: on activation, when Catalogue.HasMusic(): StartFirstMusic(); pausing and
//     resuming the show call PauseMusic() and ResumeMusic(); ResetShow calls
//     ResumeMusic(); closing calls StopMusic().
//   browser: ChkMusic is shown only when Catalogue.HasMusic(); its click handler calls
//     ChkMusicClick(checked); closing calls StopMusic().
//
// Everything here runs on the GUI thread; only the extraction runs on the catalogue's
// worker, whose result comes back through the post given at construction. The
// catalogue, the audio port (unless owned) and the timers made by the factory are
// borrowed and must outlive this object; it installs its own handlers into the port's
// callbacks and clears them when destroyed, so a port serves one music object at a
// time. Destroying it stops the music and cancels an extraction under way.
#pragma once

#include <cstdint>
#include <memory>

#include "app/catalogue.h"
#include "app/window_timer.h"
#include "music/audio_port.h"
#include "music/music_port.h"

namespace qv {

class TBackgroundMusic : public TMusicPort {
 public:
  // The poll timer is made at once, disarmed (interval 0). post runs the extraction's
  // result on this thread.
  TBackgroundMusic(TMediaCatalogue& catalogue, TAudioPort& audio, const TTimerFactory& timers,
                   TPostToOwner post);
  // The same with an audio port of its own.
  TBackgroundMusic(TMediaCatalogue& catalogue, std::unique_ptr<TAudioPort> audio,
                   const TTimerFactory& timers, TPostToOwner post);
  ~TBackgroundMusic() override;
  TBackgroundMusic(const TBackgroundMusic&) = delete;
  TBackgroundMusic& operator=(const TBackgroundMusic&) = delete;

  // ---- TMusicPort ----
  // Asks the catalogue for the first track of its order and plays it when it is ready.
  void StartFirstMusic() override;
  // Pause and resume: only while active. Pausing stops the poll, resuming restarts it;
  // a track that arrives while paused is loaded but waits for the resume.
  void PauseMusic() override;
  void ResumeMusic() override;
  // The window closes: cancel the extraction, stop and release the player (each step
  // ignoring its errors, so the player is always released) and disarm the poll. The
  // extracted track stays until the catalogue replaces or deletes it.
  void StopMusic() override;
  // The browser's music box: the first tick extracts and plays the first track;
  // unticking pauses; ticking again resumes where it was.
  void ChkMusicClick(bool checked) override;
  bool Active() const override { return FActive; }

  // Plays the catalogue's MusicTempFile from its start on a freshly made player and
  // arms the once-a-second poll. Nothing happens when the file is not there.
  void StartMusic();
  // Moves the playing track to Seconds from its start (only while a track is loaded).
  void SeekMusic(int64_t Seconds);

  // The once-a-second poll while a track plays: reads the position and the duration
  // into the track bar (whole seconds) and marks the track as really playing. It does
  // not end tracks: the end comes from the player.
  void TrackBarChange();

  bool MusicStarted() const { return FMusicStarted; }

  // ---- state, for the windows and the tests ----
  // Active and not paused.
  bool Playing() const { return FActive && FPlaying; }
  // A track is loaded into the player.
  bool Loaded() const { return FLoaded; }
  // A track is being extracted.
  bool Extracting() const { return FExtracting; }
  // The poll's view of the track, in whole seconds.
  int64_t TrackBarPosition() const { return FTrackPosition; }
  int64_t TrackBarMax() const { return FTrackMax; }

 private:
  void EndOfMedia();
  void PlayerError();
  // Asks the catalogue for the track at Index of its order; TrackReady follows.
  void RequestTrack(int32_t Index);
  void TrackReady(bool ok);
  // Starts the track now in MusicTempFile on a fresh player (playing unless paused);
  // false when that failed at once.
  bool StartTrack();
  // After a track ended or failed: the next track of the order (the first after the
  // last).
  void SwitchTrack();
  void TrackFailed();
  // Stops and releases the player, ignoring its errors; disarms the poll.
  void ReleasePlayer();
  // Everything stops: no extraction, no player.
  void Quiet();

  std::unique_ptr<TAudioPort> FOwnedAudio;  // declared first: released after the music
  TMediaCatalogue& FCatalogue;
  TAudioPort& FAudio;
  TPostToOwner FPost;
  std::unique_ptr<TWindowTimer> FPoll;
  // Started (StartFirstMusic, StartMusic) and not stopped or gone quiet.
  bool FActive = false;
  // Wanted to play: false while paused.
  bool FPlaying = false;
  bool FLoaded = false;
  bool FExtracting = false;
  bool FMusicStarted = false;
  int64_t FTrackPosition = 0;
  int64_t FTrackMax = 0;
  // Tracks that failed since one last played; at MusicCount the music goes quiet.
  int32_t FFailuresInRow = 0;
  // Set while a track is being started, so an error raised from inside the port's
  // calls is handled by the starter instead of recursing.
  bool FStarting = false;
  bool FStartFailed = false;
  // Set while the player is stopped and released: its errors then mean nothing.
  bool FReleasing = false;
};

}  // namespace qv
