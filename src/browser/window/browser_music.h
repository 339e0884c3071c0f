// The browser's background music: its check box and its closing drive the one music
// player both windows use (TBackgroundMusic), playing through an audio port.
#pragma once

#include <memory>

#include "app/catalogue.h"
#include "app/window_timer.h"
#include "browser/window/full_screen.h"
#include "show/audio_port.h"
#include "show/background_music.h"

namespace qv {

class TBrowserMusicPlayer : public TBrowserMusic {
 public:
  // The catalogue (music open) is borrowed and must outlive this object; the audio
  // port is owned. timers makes the once-a-second poll.
  TBrowserMusicPlayer(TMediaCatalogue& catalogue, std::unique_ptr<TAudioPort> audio,
                      const TTimerFactory& timers);
  // The same over Qt Multimedia and Qt timers: what the program plays through.
  explicit TBrowserMusicPlayer(TMediaCatalogue& catalogue);
  ~TBrowserMusicPlayer() override;

  void ChkMusicClick(bool checked) override { FMusic.ChkMusicClick(checked); }
  void StopMusic() override { FMusic.StopMusic(); }

  const TBackgroundMusic& Music() const { return FMusic; }

 private:
  std::unique_ptr<TAudioPort> FAudio;  // declared first: the music releases it when destroyed
  TBackgroundMusic FMusic;
};

}  // namespace qv
