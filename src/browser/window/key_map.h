// Qt's key events as the virtual-key codes and shift states the browser's bindings
// are written in.
#pragma once

#include <Qt>

#include "browser/full_screen_logic.h"

class QKeyEvent;

namespace qv {

// The code of the key, or 0 for a key the browser does not bind. Keys of the numeric
// pad (Qt::KeypadModifier) get the pad's own codes.
int VirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
int VirtualKey(const QKeyEvent& e);
TShiftState ShiftStateOf(Qt::KeyboardModifiers m);

}  // namespace qv
