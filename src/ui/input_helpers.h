// Small input helpers the windows share: focus only while the application is active,
// "is the mouse over this panel", and dropping key presses that piled up while a key
// handler ran.
#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>

class QWidget;

namespace qv {

class TClock;

// Gives control the keyboard focus unless it has it, only while the application is
// the active one. Failures are ignored; a null control does nothing.
void FocusIfActive(QWidget* control);

// False when the panel is hidden; otherwise whether the mouse pointer lies within the
// panel, its right and bottom edges included (0 <= x <= width, 0 <= y <= height).
bool MouseInPanel(const QWidget* panel);
// The same for a given pointer position in global (screen) coordinates.
bool PointInPanel(const QWidget* panel, QPoint globalPos);

// Drops every key press and release that was queued before this call, without
// running the event loop: the ones the user typed while the handler that calls this
// was busy. Key events carry the time the window system took them; an event is
// dropped when its time lies before the end of the present handler, as measured from
// the last key event delivered. Events without a time (synthesised ones) are never
// dropped.
void FlushKeyMessages();

// The application-wide filter behind FlushKeyMessages; it is installed on the
// application when it starts. Tests reach it to inject a clock.
class TKeyFlush : public QObject {
 public:
  static TKeyFlush& Instance();
  // The clock measuring how long the handler ran (borrowed; nullptr: the system's).
  void SetClock(TClock* clock);
  void Flush();
  // Forgets the key seen last and any cutoff.
  void Reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TKeyFlush() = default;
  int64_t Now() const;
  TClock* FClock = nullptr;
  bool FSeen = false;
  uint64_t FLastStamp = 0;
  int64_t FLastLocal = 0;
  bool FHasCutoff = false;
  uint64_t FCutoff = 0;
};

}  // namespace qv
