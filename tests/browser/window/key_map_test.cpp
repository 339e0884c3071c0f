/*
 * Checks from one table the number that VirtualKey gives for a Qt key with its modifiers, then how
 * ShiftStateOf splits a set of modifier flags.
 */
#include "browser/window/key_map.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(KeyMap, QtKeysToTheBoundCodes) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int want;
  } cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, 27},     {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Return, Qt::NoModifier, 13},     {Qt::Key_Control, Qt::ControlModifier, 17},
      {Qt::Key_Equal, Qt::NoModifier, 187},     {Qt::Key_Plus, Qt::ShiftModifier, 187},
      {Qt::Key_Plus, Qt::KeypadModifier, 107},  {Qt::Key_Minus, Qt::NoModifier, 189},
      {Qt::Key_Minus, Qt::KeypadModifier, 109}, {Qt::Key_Slash, Qt::NoModifier, 191},
      {Qt::Key_Slash, Qt::KeypadModifier, 111}, {Qt::Key_3, Qt::NoModifier, 51},
      {Qt::Key_3, Qt::KeypadModifier, 99},      {Qt::Key_0, Qt::KeypadModifier, 96},
      {Qt::Key_A, Qt::NoModifier, 65},          {Qt::Key_B, Qt::NoModifier, 66},
      {Qt::Key_Home, Qt::NoModifier, 36},       {Qt::Key_PageDown, Qt::NoModifier, 34},
      {Qt::Key_F5, Qt::NoModifier, 0},
  };
  // The keypad flag separates keys that share one Qt::Key: 3 gives 51 without it and 99 with it,
  // while Enter and Return both give 13. F5 is expected to give 0.
  for (const Case& c : cases) EXPECT_EQ(VirtualKey(c.key, c.mods), c.want) << c.key;
  // The keypad flag is mixed in and must not show up as Ctrl.
  const TShiftState s = ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier);
  EXPECT_TRUE(s.Shift && s.Alt && !s.Ctrl);
}

}  // namespace
}  // namespace qv
