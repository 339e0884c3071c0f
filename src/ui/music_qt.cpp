#include "ui/music_qt.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

#include "music/background_music.h"
#include "picture/pool_task.h"
#include "ui/audio_port_qt.h"
#include "ui/event_guard.h"

namespace qv {

namespace {

// The application's one receiver of posted closures: a child of the application, so it
// lives on the GUI thread and goes with the application. The pointer is read by the
// posting threads and cleared by the receiver's destructor under the same lock, so a
// post either reaches a live receiver or is dropped.
std::mutex gReceiverLock;
TCallReceiver* gReceiver = nullptr;  // guarded by gReceiverLock

class TGuiThreadReceiver : public TCallReceiver {
 public:
  using TCallReceiver::TCallReceiver;
  ~TGuiThreadReceiver() override {
    std::lock_guard lock(gReceiverLock);
    if (gReceiver == this) gReceiver = nullptr;
  }
};

void PostToGuiThread(std::function<void()> fn) {
  std::lock_guard lock(gReceiverLock);
  if (!gReceiver) return;
  PostCall(gReceiver, [fn = std::move(fn)] { GuardEvent("music: track ready", [&] { fn(); }); });
}

}  // namespace

std::unique_ptr<TMusicPort> NewQtMusic(TMediaCatalogue& catalogue, const TTimerFactory& timers) {
  return std::make_unique<TBackgroundMusic>(catalogue, std::make_unique<TAudioPortQt>(), timers,
                                            QtPostToGuiThread());
}

TPostToOwner QtPostToGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    std::lock_guard lock(gReceiverLock);
    if (!gReceiver) gReceiver = new TGuiThreadReceiver(app);
  }
  return PostToGuiThread;
}

}  // namespace qv
