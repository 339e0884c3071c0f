// The keys, wheel turns and mouse buttons the windows bind, in one vocabulary for both
// windows, and the tables that bind them to each window's commands. A table is data: a
// list of (key, modifiers) -> command, searched in order, the first matching entry
// winning, so a specific entry (Ctrl + Home) stands before the key's general one
// (Home). The Qt layer turns Qt's events into this vocabulary (ui/key_input.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qv {

enum class TKey {
  None,  // a key no window binds
  Escape,
  Enter,  // Return or the keypad's Enter
  Space,
  PageUp,
  PageDown,
  Home,
  End,
  Left,
  Up,
  Right,
  Down,
  Control,  // the Ctrl key itself
  Digit0,   // the digits of the main keyboard or the keypad
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  A,
  B,
  Plus,          // + (the = key unshifted) or the keypad's +
  Minus,         // - or the keypad's -
  Slash,         // / or the keypad's /
  WheelAway,     // the wheel turned away from the viewer
  WheelTowards,  // the wheel turned towards the viewer
  LeftButton,
  RightButton,
  MiddleButton,
};

// The modifier keys held, as a set of bits.
enum TModifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };
using TModifiers = uint8_t;

// Which modifiers an entry wants: those of Care must be exactly Held; the others are
// ignored. The default matches any.
struct TModifierMatch {
  TModifiers Care = 0;
  TModifiers Held = 0;
  constexpr bool Matches(TModifiers m) const { return (m & Care) == Held; }
};
inline constexpr TModifierMatch kAnyModifiers{};
inline constexpr TModifierMatch kNoModifiers{kShift | kCtrl | kAlt, 0};
inline constexpr TModifierMatch kOnlyShift{kShift | kCtrl | kAlt, kShift};
inline constexpr TModifierMatch kOnlyCtrl{kShift | kCtrl | kAlt, kCtrl};
inline constexpr TModifierMatch kOnlyAlt{kShift | kCtrl | kAlt, kAlt};

template <class TCommand>
struct TKeyBinding {
  TKey Key;
  TModifierMatch Modifiers;
  TCommand Command;
};

// The command the first matching entry of table binds (key, modifiers) to.
template <class TCommand>
std::optional<TCommand> FindBinding(std::span<const TKeyBinding<TCommand>> table, TKey key,
                                    TModifiers modifiers) {
  for (const TKeyBinding<TCommand>& b : table)
    if (b.Key == key && b.Modifiers.Matches(modifiers)) return b.Command;
  return std::nullopt;
}

// 0 ... 9 for the digit keys, -1 for any other key.
constexpr int DigitOf(TKey k) {
  return k >= TKey::Digit0 && k <= TKey::Digit9 ? int(k) - int(TKey::Digit0) : -1;
}

}  // namespace qv
