// The background music as the program plays it: the music logic
// (music/background_music.h) over the Qt audio port (ui/audio_port_qt.h), with the
// extracted track handed back through the GUI thread's event loop. Both windows make
// their music here.
#pragma once

#include <memory>

#include "app/catalogue.h"
#include "app/window_timer.h"
#include "music/music_port.h"

namespace qv {

// catalogue (music open) is borrowed and must outlive the result; timers makes the
// once-a-second poll.
std::unique_ptr<TMusicPort> NewQtMusic(TMediaCatalogue& catalogue, const TTimerFactory& timers);

// Runs closures on the GUI thread's event loop, from any thread, through the
// application's call receiver (PostCall, picture/pool_task.h); a closure posted when
// there is no application (or after it is gone) is dropped. A failure inside one is
// caught there. Call it on the GUI thread: the first call makes the receiver.
TPostToOwner QtPostToGuiThread();

}  // namespace qv
