/*
 * Translates Qt keys, modifiers and mouse buttons into the windows' own vocabulary by stateless
 * lookups. Keys and buttons without an entry become TKey::None.
 */
#include "ui/key_input.h"

#include <QKeyEvent>

namespace qv {

TKey KeyOf(Qt::Key key) {
  // Relies on TKey's digits being consecutive from Digit0, as Qt's are: Key_7 lies 7 past Key_0
  // and becomes Digit0 + 7.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return TKey(int(TKey::Digit0) + (int(key) - int(Qt::Key_0)));
  switch (key) {
    case Qt::Key_Escape:
      return TKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TKey::Enter;
    case Qt::Key_Space:
      return TKey::Space;
    case Qt::Key_PageUp:
      return TKey::PageUp;
    case Qt::Key_PageDown:
      return TKey::PageDown;
    case Qt::Key_Home:
      return TKey::Home;
    case Qt::Key_End:
      return TKey::End;
    case Qt::Key_Left:
      return TKey::Left;
    case Qt::Key_Up:
      return TKey::Up;
    case Qt::Key_Right:
      return TKey::Right;
    case Qt::Key_Down:
      return TKey::Down;
    case Qt::Key_Control:
      return TKey::Control;
    case Qt::Key_A:
      return TKey::A;
    case Qt::Key_B:
      return TKey::B;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the + key of the main keyboard, unshifted
      return TKey::Plus;
    // Qt names the key by the character it produces, so on a US keyboard Shift turns - into _ and
    // / into ?. Both forms map to one key.
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return TKey::Minus;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return TKey::Slash;
    default:
      return TKey::None;
  }
}

TKey KeyOf(const QKeyEvent& e) {
  return KeyOf(Qt::Key(e.key()));
}

TModifiers ModifiersOf(Qt::KeyboardModifiers m) {
  // Flags combine, so Shift with Ctrl gives kShift | kCtrl. Others, such as Meta and the keypad
  // flag, are dropped.
  return TModifiers((m & Qt::ShiftModifier ? kShift : 0) | (m & Qt::ControlModifier ? kCtrl : 0) |
                    (m & Qt::AltModifier ? kAlt : 0));
}

TKey ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return TKey::LeftButton;
    case Qt::RightButton:
      return TKey::RightButton;
    case Qt::MiddleButton:
      return TKey::MiddleButton;
    default:
      return TKey::None;
  }
}

}  // namespace qv
