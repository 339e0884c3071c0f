// The window timer and the clock of app/window_timer.h over Qt: a QTimer on the GUI
// thread, keeping the window timer's own semantics (setting the interval it already
// has leaves a running countdown alone, whereas QTimer::setInterval would restart it).
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "app/window_timer.h"

namespace qv {

class TQtWindowTimer : public TWindowTimer {
 public:
  // Starts enabled with an interval of 1000 ms, as the platform's window timers do.
  TQtWindowTimer();
  ~TQtWindowTimer() override;
  void SetInterval(int ms) override;
  int Interval() const override { return FInterval; }
  void SetEnabled(bool on) override;
  bool Enabled() const override { return FEnabled; }
  // Armed: enabled with a positive interval, so ticks come.
  bool Armed() const { return FTimer.isActive(); }
  // Milliseconds left of the running countdown; -1 when not armed.
  int RemainingMs() const { return FTimer.isActive() ? FTimer.remainingTime() : -1; }

 private:
  void Rearm();
  QTimer FTimer;
  int FInterval = 1000;
  bool FEnabled = true;
};

// A factory for the windows: every timer it makes is a TQtWindowTimer.
TTimerFactory QtTimerFactory();

// The monotonic clock of the system in milliseconds.
class TQtClock : public TClock {
 public:
  int64_t NowMs() const override;
};

}  // namespace qv
