/*
 * Connects the music player to its audio port: the port is stored first because the player is
 * built on a reference to it, and the shorter constructor merely supplies Qt's port and timers.
 */
#include "browser/window/browser_music.h"

#include "ui/audio_port_qt.h"
#include "ui/window_timer_qt.h"

namespace qv {

TBrowserMusicPlayer::TBrowserMusicPlayer(TMediaCatalogue& catalogue,
                                         std::unique_ptr<TAudioPort> audio,
                                         const TTimerFactory& timers)
    : FAudio(std::move(audio)), FMusic(catalogue, *FAudio, timers) {}

TBrowserMusicPlayer::TBrowserMusicPlayer(TMediaCatalogue& catalogue)
    : TBrowserMusicPlayer(catalogue, std::make_unique<TAudioPortQt>(), QtTimerFactory()) {}

TBrowserMusicPlayer::~TBrowserMusicPlayer() = default;

}  // namespace qv
