// The transition player: animates from a captured start picture to the new composition
// of a view with one of the effects (ui/effects/effect_table.h), on the window's thread
// at about 60 frames a second. The view captures the pictures and paints the frames.
#pragma once

#include <QImage>
#include <QObject>
#include <functional>

class QTimer;

namespace qv {

class TClock;

class TTransitionPlayer : public QObject {
  Q_OBJECT
 public:
  explicit TTransitionPlayer(QObject* parent = nullptr);

  // The clock the progress is measured with (borrowed; nullptr: the system's monotonic
  // clock).
  void SetClock(TClock* clock) { FClock = clock; }
  // Keeps from as the next start picture.
  void Prepare(QImage from);
  bool Prepared() const { return FPrepared; }
  // The picture to capture as the next start: the frame on screen while one runs.
  const QImage& RunningFrame() const { return FFrame; }
  // Starts the animation to 'to' over durationMs (<= 0 counts as 1). False, and nothing
  // runs, when nothing was captured or the size or pixel ratio changed since the capture.
  bool Run(QImage to, int code, int durationMs);
  // Renders the frame for the clock's present time; ends the animation once its
  // duration has passed.
  void Tick();
  bool Running() const { return FRunning; }
  void Abort();
  // The frame to paint while running.
  const QImage& Frame() const { return FFrame; }
  // Called whenever the picture to paint changes (a new frame, the end).
  std::function<void()> OnFrame;
  // Called before each frame is rendered with the start and end pictures, which it may
  // redraw (slides that keep moving under the effect); they keep their size.
  std::function<void(QImage& from, QImage& to)> Refresh;

 private:
  TClock& Clock();
  void Changed();

  TClock* FClock = nullptr;
  QTimer* FTimer = nullptr;
  bool FPrepared = false;
  bool FRunning = false;
  QImage FFrom, FTo, FFrame;
  int FCode = 0;
  int FDuration = 1;
  int64_t FStart = 0;
  uint32_t FSeed = 0;
};

}  // namespace qv
