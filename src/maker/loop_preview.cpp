/*
 * The timer only asks for repaints, and the frame follows from the time on FClock. Late or lost
 * ticks therefore skip frames without slowing the loop.
 */
#include "maker/loop_preview.h"

#include <QPainter>
#include <QTimer>

#include "ui/event_guard.h"

namespace qv::maker {
namespace {

constexpr int kFrameMs = 33;  // about 30 frames a second

}  // namespace

TLoopPreview::TLoopPreview(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this)) {
  FTimer->setInterval(kFrameMs);
  connect(FTimer, &QTimer::timeout, this,
          [this] { GuardEvent("TLoopPreview::Tick", [&] { update(); }); });
  // Nothing is erased before painting, so FrameAt has to return an image that covers the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TLoopPreview::SetPlaying(bool on) {
  if (on == FPlaying) return;
  FPlaying = on;
  // A hidden preview just remembers the flag, and showEvent starts the timer later.
  if (FPlaying && isVisible())
    FTimer->start();
  else
    FTimer->stop();
  Restart();
}

void TLoopPreview::Restart() {
  FClock.restart();
  update();
}

void TLoopPreview::paintEvent(QPaintEvent*) {
  GuardEvent("TLoopPreview::paintEvent", [&] {
    QPainter p(this);
    // When not playing, time 0 gives the standing first frame.
    p.drawImage(QPoint(0, 0), FrameAt(FPlaying && FClock.isValid() ? FClock.elapsed() : 0));
  });
}

void TLoopPreview::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Restart();
  if (FPlaying) FTimer->start();
}

void TLoopPreview::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  FTimer->stop();  // nothing to animate while nobody sees it
}

}  // namespace qv::maker
