// The background music as the windows drive it: the slideshow and the browser both
// talk to this one interface (TBackgroundMusic implements it; the tests fake it).
// Failures are the music's own business: these calls never throw.
#pragma once

namespace qv {

class TMusicPort {
 public:
  virtual ~TMusicPort() = default;
  // From the first track of the catalogue's order: the track is extracted off the
  // window's thread and plays once it is ready. Nothing happens without music.
  virtual void StartFirstMusic() = 0;
  // Pause and resume of the show or of the browser's box: only while active.
  virtual void PauseMusic() = 0;
  virtual void ResumeMusic() = 0;
  // The window closes: an extraction under way is cancelled (waited for), the player
  // is stopped and released.
  virtual void StopMusic() = 0;
  // The browser's music box: the first tick starts the first track, unticking pauses,
  // ticking again resumes where it was.
  virtual void ChkMusicClick(bool checked) = 0;
  // A track plays, is paused, or is on its way.
  virtual bool Active() const = 0;
};

}  // namespace qv
