// The window timer the windows' logic runs on: an interval in milliseconds, an
// enabled switch, an integer Tag (used as a busy mark) and a handler called on each
// tick. The widgets use a Qt implementation (ui/window_timer_qt.h); the logic tests a
// fake driven by a virtual clock (tests/support/fake_timer.h).
//
// Semantics every implementation keeps:
// - SetInterval with the value it already has changes nothing: a running countdown
//   runs on;
// - a new value restarts the countdown (when enabled);
// - an interval of 0 disarms the timer (no ticks) without changing Enabled;
// - SetEnabled(true) on a disabled timer starts a full countdown; SetEnabled(false)
//   stops it; enabling an enabled timer changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qv {

class TWindowTimer {
 public:
  virtual ~TWindowTimer() = default;
  virtual void SetInterval(int ms) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;

  int Tag = 0;
  std::function<void()> OnTimer;
};

// Makes timers for a window; the logic asks for as many as it needs.
using TTimerFactory = std::function<std::unique_ptr<TWindowTimer>()>;

// A monotonic millisecond clock (the logic's "now").
class TClock {
 public:
  virtual ~TClock() = default;
  virtual int64_t NowMs() const = 0;
};

}  // namespace qv
