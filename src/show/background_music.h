// The background music of the slideshow and the browser: one track of the catalogue
// at a time, extracted into the catalogue's private folder and played through an
// audio port, the list wrapping to the first track of the same order, a single track
// looping without being extracted again.
//
// The end of a track is taken from the player's end-of-media signal, so every track
// plays to its very end and tracks of any length are followed by the next. A track
// the player cannot play is skipped; when every track of the list has failed in a
// row, the music goes quiet until StartMusic is called again. Nothing is ever
// reported: the show goes on without sound.
//
// Use, from the windows:
//   slideshow: on activation, when Catalogue.HasMusic(): Catalogue.FirstMusic() (under
//     the busy cursor), then StartMusic(); pausing and resuming the show call
//     PauseMusic() and ResumeMusic(); ResetShow calls ResumeMusic(); closing calls
//     StopMusic().
//   browser: ChkMusic is shown only when Catalogue.HasMusic(); its click handler calls
//     ChkMusicClick(checked) under the busy cursor; closing calls StopMusic().
//
// Everything runs on the GUI thread. The catalogue, the audio port and the timers
// made by the factory are borrowed and must outlive this object; it installs its own
// handlers into the port's callbacks and clears them when destroyed, so a port serves
// one music object at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "app/catalogue.h"
#include "app/window_timer.h"
#include "show/audio_port.h"

namespace qv {

class TBackgroundMusic {
 public:
  // The poll timer is made at once, disarmed (interval 0).
  TBackgroundMusic(TMediaCatalogue& catalogue, TAudioPort& audio, const TTimerFactory& timers);
  ~TBackgroundMusic();
  TBackgroundMusic(const TBackgroundMusic&) = delete;
  TBackgroundMusic& operator=(const TBackgroundMusic&) = delete;

  // Plays the catalogue's MusicTempFile from its start on a freshly made player and
  // arms the once-a-second poll. Nothing happens when the file is not there.
  void StartMusic();
  // Moves the playing track to Seconds from its start (only while active).
  void SeekMusic(int64_t Seconds);
  // Pause and resume of the show: only while active. Pausing stops the poll, resuming
  // restarts it.
  void PauseMusic();
  void ResumeMusic();
  // The window closes: stop and release the player (each step ignoring its errors,
  // so the player is always released) and disarm the poll. The extracted track stays
  // until the catalogue replaces or deletes it.
  void StopMusic();

  // The once-a-second poll while a track plays: reads the position and the duration
  // into the track bar (whole seconds) and marks the track as really playing. It does
  // not end tracks: the end comes from the player.
  void TrackBarChange();

  // The browser's music box: the first tick extracts and plays the first track;
  // unticking pauses; ticking again resumes where it was.
  void ChkMusicClick(bool checked);
  bool MusicStarted() const { return FMusicStarted; }

  // ---- state, for the windows and the tests ----
  // A player exists (between StartMusic and StopMusic or the end of the music).
  bool Active() const { return FActive; }
  // Active and not paused.
  bool Playing() const { return FActive && FPlaying; }
  // The poll's view of the track, in whole seconds.
  int64_t TrackBarPosition() const { return FTrackPosition; }
  int64_t TrackBarMax() const { return FTrackMax; }

 private:
  void EndOfMedia();
  void PlayerError();
  // Starts the track now in MusicTempFile on a fresh player; false when that failed at
  // once.
  bool StartTrack();
  // After a track ended or failed: the next track of the order (the first after the
  // last), skipping those that fail at once, until one plays or all have failed.
  void SwitchTrack();
  void TrackFailed();
  // Stops and releases the player, ignoring its errors; disarms the poll.
  void Deactivate();
  void ResetTrackBar();

  TMediaCatalogue& FCatalogue;
  TAudioPort& FAudio;
  std::unique_ptr<TWindowTimer> FPoll;
  bool FActive = false;
  bool FPlaying = false;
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
