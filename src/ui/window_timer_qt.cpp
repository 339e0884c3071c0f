#include "ui/window_timer_qt.h"

#include "ui/event_guard.h"

namespace qv {

TQtWindowTimer::TQtWindowTimer() {
  FTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    // The handler may change or even stop this timer; it owns what it does.
    if (OnTimer) GuardEvent("window timer", OnTimer);
  });
  Rearm();
}

TQtWindowTimer::~TQtWindowTimer() {
  FTimer.stop();
}

void TQtWindowTimer::SetInterval(int ms) {
  if (ms < 0) ms = 0;
  if (ms == FInterval) return;  // the countdown runs on
  FInterval = ms;
  Rearm();
}

void TQtWindowTimer::SetEnabled(bool on) {
  if (on == FEnabled) return;
  FEnabled = on;
  Rearm();
}

void TQtWindowTimer::Rearm() {
  if (FEnabled && FInterval > 0)
    FTimer.start(FInterval);  // a full countdown from now
  else
    FTimer.stop();
}

TTimerFactory QtTimerFactory() {
  return [] { return std::unique_ptr<TWindowTimer>(new TQtWindowTimer()); };
}

int64_t TQtClock::NowMs() const {
  QElapsedTimer t;
  t.start();
  return t.msecsSinceReference();
}

}  // namespace qv
