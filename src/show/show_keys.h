// The slideshow's keys, wheel and mouse buttons as data: what each one asks of the
// engine (TSlideShowEngine carries the commands out).
#pragma once

#include <span>

#include "app/key_table.h"

namespace qv {

enum class TShowCommand {
  Close,
  PauseOrNext,  // timed: pause or resume; manual: the next picture
  TogglePause,  // the same through the pause toggle (manual: the next picture)
  Next,
  Previous,
  First,  // start again from the first picture
  Last,
  CloseOrPrevious,  // timed: close; manual: the previous picture
};

// Keys act when pressed; the left button when pressed, the right and middle buttons
// when released. Modifiers are not looked at.
std::span<const TKeyBinding<TShowCommand>> ShowKeyTable();

}  // namespace qv
