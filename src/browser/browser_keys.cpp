/*
 * Holds the key and wheel bindings of the browser and of its strip as constant tables, and works
 * out where a strip command moves the focus. The tables only pair a key and a modifier pattern
 * with a command; carrying the command out is left to the caller. StripTarget is plain arithmetic
 * on the numbers passed in and keeps no state.
 */
#include "browser/browser_keys.h"

#include <algorithm>

namespace qv {

namespace {

using enum TBrowserCommand;
constexpr TModifierMatch kAny = kAnyModifiers;
constexpr TModifierMatch kNone = kNoModifiers;
// The wheel looks at one modifier before the next: Shift, then Alt, then Ctrl.
constexpr TModifierMatch kWithShift{kShift, kShift};
// The first value names the modifiers looked at, the second those of them that must be down.
// Shift+Alt therefore fits kWithShift but not this pattern.
constexpr TModifierMatch kWithAltNoShift{kShift | kAlt, kAlt};
// Shift and Alt must be up. The three wheel patterns exclude one another, so the order of their
// rows does not matter.
constexpr TModifierMatch kWithCtrlOnly{kShift | kAlt | kCtrl, kCtrl};

// Where a key has several rows, the narrower patterns stand before its kAny row; a search that
// takes the first match would never reach them the other way round. Keep that order when adding
// rows. Digits 1 to 9 share ZoomToDigit, so the command alone does not tell which digit was
// pressed.
constexpr TKeyBinding<TBrowserCommand> kTable[] = {
    {TKey::Escape, kAny, Close},
    {TKey::Enter, kAny, Close},
    {TKey::Control, kAny, SelectZoomMode},
    {TKey::Space, kAny, FitOrNext},
    {TKey::Home, kOnlyCtrl, ScrollTop},
    {TKey::Home, kOnlyShift, ScrollTop},
    {TKey::Home, kAny, First},
    {TKey::End, kOnlyCtrl, ScrollBottom},
    {TKey::End, kOnlyShift, ScrollBottom},
    {TKey::End, kAny, Last},
    {TKey::Plus, kAny, ZoomIn},
    {TKey::Minus, kAny, ZoomOut},
    {TKey::A, kNone, ZoomTo100},
    {TKey::Slash, kNone, ZoomTo100},
    {TKey::B, kNone, ZoomToFit},
    {TKey::Digit0, kNone, ZoomToFit},
    {TKey::Digit1, kNone, ZoomToDigit},
    {TKey::Digit2, kNone, ZoomToDigit},
    {TKey::Digit3, kNone, ZoomToDigit},
    {TKey::Digit4, kNone, ZoomToDigit},
    {TKey::Digit5, kNone, ZoomToDigit},
    {TKey::Digit6, kNone, ZoomToDigit},
    {TKey::Digit7, kNone, ZoomToDigit},
    {TKey::Digit8, kNone, ZoomToDigit},
    {TKey::Digit9, kNone, ZoomToDigit},
    {TKey::PageUp, kOnlyCtrl, ScrollPageUp},
    {TKey::PageUp, kOnlyShift, ScrollPageUp},
    {TKey::PageUp, kAny, Previous},
    {TKey::PageDown, kOnlyCtrl, ScrollPageDown},
    {TKey::PageDown, kOnlyShift, ScrollPageDown},
    {TKey::PageDown, kAny, Next},
    {TKey::Left, kOnlyCtrl, ScrollLeft},
    {TKey::Left, kOnlyShift, ScrollLeft},
    {TKey::Left, kOnlyAlt, Previous},
    {TKey::Left, kAny, PreviousOrScrollLeft},
    {TKey::Right, kOnlyCtrl, ScrollRight},
    {TKey::Right, kOnlyShift, ScrollRight},
    {TKey::Right, kOnlyAlt, Next},
    {TKey::Right, kAny, NextOrScrollRight},
    {TKey::Up, kOnlyShift, ZoomIn},
    {TKey::Up, kAny, ZoomTo100OrScrollUp},
    {TKey::Down, kOnlyShift, ZoomOut},
    {TKey::Down, kAny, ScrollDown},
    {TKey::WheelTowards, kWithShift, Next},
    {TKey::WheelAway, kWithShift, Previous},
    {TKey::WheelTowards, kWithAltNoShift, WheelScrollDown},
    {TKey::WheelAway, kWithAltNoShift, WheelScrollUp},
    {TKey::WheelTowards, kWithCtrlOnly, ZoomOut},
    {TKey::WheelAway, kWithCtrlOnly, ZoomIn},
    {TKey::WheelTowards, kNone, WheelTowards},
    {TKey::WheelAway, kNone, WheelAway},
};

// The rows use kAny, so each key has one row and held modifiers make no difference. The commands
// are written with their type because the bare names, such as Previous, already mean
// TBrowserCommand here.
constexpr TKeyBinding<TStripCommand> kStripTable[] = {
    {TKey::Left, kAny, TStripCommand::Previous},
    {TKey::Up, kAny, TStripCommand::Previous},
    {TKey::Right, kAny, TStripCommand::Next},
    {TKey::Down, kAny, TStripCommand::Next},
    {TKey::Home, kAny, TStripCommand::First},
    {TKey::End, kAny, TStripCommand::Last},
    {TKey::PageUp, kAny, TStripCommand::PageBack},
    {TKey::PageDown, kAny, TStripCommand::PageForward},
};

}  // namespace

// The span points at a constant with static storage, so it may be kept for as long as the program
// runs.
std::span<const TKeyBinding<TBrowserCommand>> BrowserKeyTable() {
  return kTable;
}

std::span<const TKeyBinding<TStripCommand>> StripKeyTable() {
  return kStripTable;
}

// Gives the index to focus after command. The switch may step outside the strip, and the clamp at
// the end brings the result back, so movement stops at the ends instead of wrapping round.
int StripTarget(TStripCommand command, int focused, int count, int page) {
  // A page of 0 or less would make the page commands stand still or go backwards.
  page = std::max(1, page);
  int target = 0;
  switch (command) {
    case TStripCommand::Previous:
      target = focused - 1;
      break;
    case TStripCommand::Next:
      target = focused + 1;
      break;
    case TStripCommand::First:
      target = 0;
      break;
    case TStripCommand::Last:
      target = count - 1;
      break;
    case TStripCommand::PageBack:
      target = focused - page;
      break;
    case TStripCommand::PageForward:
      target = focused + page;
      break;
  }
  // With 20 items and a page of 8, PageBack from 3 gives -5 and ends at 0, and PageForward from 15
  // gives 23 and ends at 19. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp requires; an empty strip thus gives 0, although no item has that index.
  return std::clamp(target, 0, std::max(0, count - 1));
}

}  // namespace qv
