// A virtual clock with window timers: time moves only when its owner advances it, and
// every timer due on the way fires in time order (ties in creation order), each seeing
// the clock at its own due time. The show's timeline runs the slideshow engine on it,
// and the windows' logic tests run theirs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/window_timer.h"

namespace qv {

class TVirtualClock : public TClock {
 public:
  class Timer : public TWindowTimer {
   public:
    Timer(TVirtualClock* clock, int64_t serial) : FClock(clock), FSerial(serial) {}
    ~Timer() override { FClock->Forget(this); }
    void SetInterval(int ms) override {
      if (ms == FInterval) return;
      FInterval = ms;
      Restart();
    }
    int Interval() const override { return FInterval; }
    void SetEnabled(bool on) override {
      if (on == FEnabled) return;
      FEnabled = on;
      Restart();
    }
    bool Enabled() const override { return FEnabled; }
    // Armed: enabled with a positive interval.
    bool Armed() const { return FEnabled && FInterval > 0; }
    int64_t Due() const { return FDue; }
    int64_t Serial() const { return FSerial; }

   private:
    friend class TVirtualClock;
    void Restart() { FDue = Armed() ? FClock->NowMs() + FInterval : -1; }
    TVirtualClock* FClock;
    int64_t FSerial;
    int FInterval = 1000;  // the platform timer's default
    bool FEnabled = true;
    int64_t FDue = -1;
  };

  int64_t NowMs() const override { return FNow; }

  // New timers start enabled with an interval of 1000 ms, as the platform's do.
  std::unique_ptr<TWindowTimer> NewTimer() {
    auto t = std::make_unique<Timer>(this, FNextSerial++);
    t->Restart();
    FTimers.push_back(t.get());
    return t;
  }
  TTimerFactory Factory() {
    return [this] { return NewTimer(); };
  }

  // Moves the clock forward by ms, firing every tick that falls due on the way.
  void Advance(int64_t ms) { AdvanceTo(FNow + ms); }
  void AdvanceTo(int64_t until) {
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : FTimers)
        if (t->FDue >= 0 && t->FDue <= until &&
            (!next || t->FDue < next->FDue ||
             (t->FDue == next->FDue && t->FSerial < next->FSerial)))
          next = t;
      if (!next) break;
      FNow = std::max(FNow, next->FDue);
      next->FDue = FNow + next->FInterval;  // re-armed before the handler runs
      if (next->OnTimer) next->OnTimer();
    }
    FNow = std::max(FNow, until);
  }

 private:
  void Forget(Timer* t) {
    FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), t), FTimers.end());
  }
  int64_t FNow = 0;
  int64_t FNextSerial = 0;
  std::vector<Timer*> FTimers;
};

}  // namespace qv
