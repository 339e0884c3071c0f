// The mouse cursors of app/mouse_cursor.h as Qt cursors, and the busy cursor.
#pragma once

#include <QCursor>

#include "app/mouse_cursor.h"

namespace qv {

// The cursor for c. REQUIRES: a QGuiApplication exists (the program's pictures are made
// on first use and kept).
QCursor CursorOf(TMouseCursor c);

// Shows the busy (hourglass) cursor over the whole application while it lives and
// restores the cursor that was there before on every way out, exceptions included.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool FActive = false;
};

}  // namespace qv
