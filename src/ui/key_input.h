// Qt's key, wheel and mouse events in the windows' key vocabulary (app/key_table.h).
#pragma once

#include <Qt>

#include "app/key_table.h"

class QKeyEvent;

namespace qv {

// The key, or TKey::None for one no window binds. The keypad's digits, +, - and / are
// the same keys as the main keyboard's.
TKey KeyOf(Qt::Key key);
TKey KeyOf(const QKeyEvent& e);
TModifiers ModifiersOf(Qt::KeyboardModifiers m);
// The left, right and middle buttons; TKey::None for the others.
TKey ButtonOf(Qt::MouseButton b);

}  // namespace qv
