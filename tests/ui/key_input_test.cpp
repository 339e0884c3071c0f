/*
 * Checks the translation of Qt keys, modifiers and mouse buttons into TKey values and modifier
 * bits, pure functions that need no window. Input without a counterpart must give TKey::None.
 */
#include "ui/key_input.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(KeyInput, QtKeysAndButtonsInTheWindowsVocabulary) {
  // Both characters of one physical key give the same TKey, as with = and + or / and ?. A and B
  // are mapped but C is not, so a plain offset from Key_A would fail here.
  const struct {
    Qt::Key Key;
    TKey Want;
  } keys[] = {
      {Qt::Key_Escape, TKey::Escape}, {Qt::Key_Enter, TKey::Enter},
      {Qt::Key_Return, TKey::Enter},  {Qt::Key_Control, TKey::Control},
      {Qt::Key_Equal, TKey::Plus},    {Qt::Key_Plus, TKey::Plus},
      {Qt::Key_Minus, TKey::Minus},   {Qt::Key_Underscore, TKey::Minus},
      {Qt::Key_Slash, TKey::Slash},   {Qt::Key_Question, TKey::Slash},
      {Qt::Key_0, TKey::Digit0},      {Qt::Key_3, TKey::Digit3},
      {Qt::Key_9, TKey::Digit9},      {Qt::Key_A, TKey::A},
      {Qt::Key_B, TKey::B},           {Qt::Key_C, TKey::None},
      {Qt::Key_Home, TKey::Home},     {Qt::Key_PageDown, TKey::PageDown},
      {Qt::Key_Space, TKey::Space},   {Qt::Key_F5, TKey::None},
  };
  for (const auto& k : keys) EXPECT_EQ(KeyOf(k.Key), k.Want) << k.Key;
  // The keypad flag leaves no bit behind.
  EXPECT_EQ(ModifiersOf(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier), kShift | kAlt);
  // Control and Meta together give kCtrl alone, with no extra bit for Meta.
  EXPECT_EQ(ModifiersOf(Qt::ControlModifier | Qt::MetaModifier), kCtrl);
  EXPECT_EQ(ButtonOf(Qt::LeftButton), TKey::LeftButton);
  EXPECT_EQ(ButtonOf(Qt::MiddleButton), TKey::MiddleButton);
  EXPECT_EQ(ButtonOf(Qt::BackButton), TKey::None);
}

}  // namespace
}  // namespace qv
