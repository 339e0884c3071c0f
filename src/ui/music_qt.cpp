#include "ui/music_qt.h"

#include <QCoreApplication>

#include "music/background_music.h"
#include "ui/audio_port_qt.h"
#include "ui/event_guard.h"

namespace qv {

std::unique_ptr<TMusicPort> NewQtMusic(TMediaCatalogue& catalogue, const TTimerFactory& timers) {
  return std::make_unique<TBackgroundMusic>(catalogue, std::make_unique<TAudioPortQt>(), timers,
                                            QtPostToGuiThread());
}

TPostToOwner QtPostToGuiThread() {
  return [](std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [fn = std::move(fn)] { GuardEvent("music: track ready", [&] { fn(); }); },
        Qt::QueuedConnection);
  };
}

}  // namespace qv
