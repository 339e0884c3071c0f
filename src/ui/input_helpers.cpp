#include "ui/input_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include "base/failure_guard.h"
#include "ui/window_timer_qt.h"

namespace qv {
namespace {
constexpr uint64_t kWrapWindowMs = 60000;
}  // namespace

void FocusIfActive(QWidget* control) {
  SwallowFailures("FocusIfActive", [&] {
    if (!control || QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    if (!control->hasFocus()) control->setFocus(Qt::OtherFocusReason);
  });
}

bool PointInPanel(const QWidget* panel, QPoint globalPos) {
  if (!panel || !panel->isVisible()) return false;
  const QPoint p = panel->mapFromGlobal(globalPos);
  return p.x() >= 0 && p.x() <= panel->width() && p.y() >= 0 && p.y() <= panel->height();
}

bool MouseInPanel(const QWidget* panel) {
  return PointInPanel(panel, QCursor::pos());
}

void FlushKeyMessages() {
  SwallowFailures("FlushKeyMessages", [] { TKeyFlush::Instance().Flush(); });
}

TKeyFlush& TKeyFlush::Instance() {
  static TKeyFlush* flush = new TKeyFlush();  // lives as long as the process
  return *flush;
}

void TKeyFlush::SetClock(TClock* clock) {
  FClock = clock;
}

int64_t TKeyFlush::Now() const {
  static TQtClock system;
  return FClock ? FClock->NowMs() : system.NowMs();
}

void TKeyFlush::Flush() {
  if (!FSeen) return;
  // The window system's time now, estimated from the last key it delivered.
  FCutoff = FLastStamp + uint64_t(std::max<int64_t>(0, Now() - FLastLocal));
  FHasCutoff = true;
}

void TKeyFlush::Reset() {
  FSeen = false;
  FHasCutoff = false;
}

bool TKeyFlush::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  const uint64_t stamp = static_cast<QKeyEvent*>(event)->timestamp();
  if (stamp == 0) return false;
  // Queued before the flush. A time far behind it means the window system's clock
  // wrapped around (32-bit milliseconds): such keys are new.
  if (FHasCutoff && stamp <= FCutoff && FCutoff - stamp < kWrapWindowMs) return true;
  FSeen = true;
  FLastStamp = stamp;
  FLastLocal = Now();
  return false;
}

}  // namespace qv

// Every application gets the filter as it starts, so the first flush already knows
// the key being handled.
static void QvInstallKeyFlush() {
  QCoreApplication::instance()->installEventFilter(&qv::TKeyFlush::Instance());
}
Q_COREAPP_STARTUP_FUNCTION(QvInstallKeyFlush)
