/*
 * Translates Qt keys into virtual-key codes, by offset for digits and letters and through a switch
 * for the rest. The keypad modifier only chooses between two codes for one symbol; Shift, Ctrl and
 * Alt travel separately through ShiftStateOf.
 */
#include "browser/window/key_map.h"

#include <QKeyEvent>

namespace qv {

int VirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  const bool pad = modifiers & Qt::KeypadModifier;
  // Qt numbers the digit keys consecutively, so the offset carries over: Key_3 on the pad gives
  // kNumpad0 + 3.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return (pad ? vk::kNumpad0 : vk::k0) + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::kA + (key - Qt::Key_A);
  switch (key) {
    case Qt::Key_Escape:
      return vk::kEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::kReturn;
    case Qt::Key_Control:
      return vk::kControl;
    case Qt::Key_Space:
      return vk::kSpace;
    case Qt::Key_PageUp:
      return vk::kPageUp;
    case Qt::Key_PageDown:
      return vk::kPageDown;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_Left:
      return vk::kLeft;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return vk::kRight;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the + key of the main keyboard, unshifted
      return pad ? vk::kAdd : vk::kOemPlus;
    // Qt reports the symbol typed, not the physical key, so the shifted symbol must lead to the
    // same code.
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return pad ? vk::kSubtract : vk::kOemMinus;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return pad ? vk::kDivide : vk::kOemSlash;
    default:
      return 0;
  }
}

int VirtualKey(const QKeyEvent& e) {
  return VirtualKey(Qt::Key(e.key()), e.modifiers());
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers m) {
  return {bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier)};
}

}  // namespace qv
