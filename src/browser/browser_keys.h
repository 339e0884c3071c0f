// The browser's keys and wheel as data: what each one asks of the browser's logic
// (TFullScreenLogic carries the commands out).
#pragma once

#include <span>

#include "app/key_table.h"

namespace qv {

enum class TBrowserCommand {
  Close,
  SelectZoomMode,  // Ctrl held: a drag zooms into its rectangle
  FitOrNext,       // fit the picture; when it already fits, the next one
  First,
  Last,
  Next,
  Previous,
  NextOrScrollRight,  // the next picture, or a scroll when it is larger than the view
  PreviousOrScrollLeft,
  ScrollLeft,
  ScrollRight,
  ZoomTo100OrScrollUp,  // a picture shown below 100 % that fits the height at 100 %
  ScrollDown,
  ScrollPageUp,
  ScrollPageDown,
  ScrollTop,
  ScrollBottom,
  ZoomIn,  // one stop of the zoom ladder
  ZoomOut,
  ZoomTo100,
  ZoomToDigit,  // the digit's hundreds of per cent (1: 100 %, 9: 900 %)
  ZoomToFit,    // the show's fit (BestFitWhenOpen)
  WheelScrollUp,
  WheelScrollDown,
  WheelAway,     // the show's MouseWheelFunction: previous, zoom in or scroll up
  WheelTowards,  // the show's MouseWheelFunction: next, zoom out or scroll down
};

// Keys act when pressed (Escape and Enter over any control of the window).
std::span<const TKeyBinding<TBrowserCommand>> BrowserKeyTable();

// The thumbnail strip's own keys, while it has the keyboard: each moves the focused
// thumbnail (and selects it), whatever modifiers are held.
enum class TStripCommand {
  Previous,
  Next,
  First,
  Last,
  PageBack,     // as many thumbnails back as the strip shows whole (one at least)
  PageForward,  // as many on
};
std::span<const TKeyBinding<TStripCommand>> StripKeyTable();

// The thumbnail a strip command moves to from focused (-1: none yet) among count
// thumbnails, page of which the strip shows whole; always one of them (0 when there is
// none).
int StripTarget(TStripCommand command, int focused, int count, int page);

}  // namespace qv
