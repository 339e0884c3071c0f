/*
 * Binds the show's inputs to commands in one constant table, handed out as a span over static
 * storage, so the span stays valid without a copy.
 */
#include "show/show_keys.h"

namespace qv {

namespace {

using enum TShowCommand;
constexpr TModifierMatch kAny = kAnyModifiers;

// Each input has a single row, so the order of rows decides nothing; a second row for one would
// change that.
constexpr TKeyBinding<TShowCommand> kTable[] = {
    {TKey::Escape, kAny, Close},
    {TKey::Enter, kAny, Close},
    {TKey::Space, kAny, PauseOrNext},
    {TKey::LeftButton, kAny, TogglePause},
    {TKey::Right, kAny, Next},
    {TKey::Down, kAny, Next},
    {TKey::PageDown, kAny, Next},
    {TKey::WheelTowards, kAny, Next},
    {TKey::Left, kAny, Previous},
    {TKey::Up, kAny, Previous},
    {TKey::PageUp, kAny, Previous},
    {TKey::WheelAway, kAny, Previous},
    {TKey::Home, kAny, First},
    {TKey::End, kAny, Last},
    {TKey::RightButton, kAny, CloseOrPrevious},
    {TKey::MiddleButton, kAny, Close},
};

}  // namespace

std::span<const TKeyBinding<TShowCommand>> ShowKeyTable() {
  return kTable;
}

}  // namespace qv
