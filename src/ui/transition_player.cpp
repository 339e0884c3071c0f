/*
 * Blends a start and an end picture into successive frames. A timer drives the ticks, but progress
 * comes from the clock, so a late tick skips ahead instead of stretching the effect. Each Run
 * needs a Prepare before it and uses that capture up, whether it starts or not; ticks then render
 * and report frames until the duration has passed or Abort drops the pictures.
 */
#include "ui/transition_player.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

#include "app/window_timer.h"
#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"
#include "ui/window_timer_qt.h"

namespace qv {

namespace {
constexpr int kFrameMs = 16;  // about 60 frames a second

TClock& SteadyClock() {
  static TQtClock clock;
  return clock;
}
}  // namespace

TTransitionPlayer::TTransitionPlayer(QObject* parent) : QObject(parent), FTimer(new QTimer(this)) {
  FTimer->setTimerType(Qt::PreciseTimer);
  FTimer->setInterval(kFrameMs);
  connect(FTimer, &QTimer::timeout, this, [this] { GuardEvent("frame", [this] { Tick(); }); });
}

TClock& TTransitionPlayer::Clock() {
  return FClock ? *FClock : SteadyClock();
}

void TTransitionPlayer::Changed() {
  if (OnFrame) OnFrame();
}

void TTransitionPlayer::Prepare(QImage from) {
  FFrom = std::move(from);
  FPrepared = true;
}

bool TTransitionPlayer::Run(QImage to, int code, int durationMs) {
  if (FRunning) {
    // Stopped here without Abort, which would also clear the start picture Prepare has just
    // stored.
    FRunning = false;
    FTimer->stop();
  }
  if (!FPrepared || FFrom.size() != to.size() ||
      FFrom.devicePixelRatio() != to.devicePixelRatio()) {
    FPrepared = false;
    FFrom = QImage();
    return false;
  }
  FPrepared = false;
  FTo = std::move(to);
  FCode = code;
  FDuration = std::max(1, durationMs);
  FStart = Clock().NowMs();
  // One seed serves the whole run, so random elements stay consistent between frames.
  FSeed = QRandomGenerator::global()->generate();
  FFrame = FFrom;
  FRunning = true;
  FTimer->start();
  Changed();
  return true;
}

void TTransitionPlayer::Tick() {
  if (!FRunning) return;
  // 250 ms into a 1000 ms run gives 0.25; Run keeps the duration at 1 or more, so this never
  // divides by zero.
  const double progress = double(Clock().NowMs() - FStart) / FDuration;
  if (progress >= 1) {
    Abort();  // the end frame is the composition itself
    return;
  }
  if (Refresh) {
    const QSize size = FTo.size();
    Refresh(FFrom, FTo);
    if (FFrom.size() != size || FTo.size() != size) {  // not what the effect can blend
      Abort();
      return;
    }
  }
  RenderEffectFrame(FCode, FFrom, FTo, std::max(0.0, progress), FSeed, FFrame);
  FFrame.setDevicePixelRatio(FTo.devicePixelRatio());
  Changed();
}

void TTransitionPlayer::Abort() {
  FTimer->stop();
  if (!FRunning) return;
  // Cleared before Changed, so an OnFrame handler already sees Running() as false.
  FRunning = false;
  FFrom = FTo = FFrame = QImage();
  Changed();
}

}  // namespace qv
