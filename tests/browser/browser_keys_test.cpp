// The browser's key table against the README's tables "Browser key" and "Browser wheel
// and mouse", the thumbnail strip's against "Strip key".
#include "browser/browser_keys.h"

#include <gtest/gtest.h>

#include "support/readme_key_tables.h"

namespace qv::test {
namespace {

// Turns a command into the wording of its README row, so that the key table and the README can be
// compared as text. A row reworded in the README needs the same change here, down to the spaces
// and the "…" sign.
std::string Describe(TBrowserCommand c) {
  using enum TBrowserCommand;
  switch (c) {
    case Close:
      return "close the browser";
    case SelectZoomMode:
      return "zoom into the dragged rectangle";
    // One key press does one of the two: a 4000 x 3000 picture at 100 % first goes to its fit of
    // 32 %, and the next press moves on.
    case FitOrNext:
      return "fit the picture to the screen; when it already fits, next picture";
    case First:
      return "first picture";
    case Last:
      return "last picture";
    case Next:
      return "next picture";
    case Previous:
      return "previous picture";
    case NextOrScrollRight:
      return "next picture; when the picture is larger than the screen, scroll right";
    case PreviousOrScrollLeft:
      return "previous picture; when the picture is larger than the screen, scroll left";
    case ScrollLeft:
      return "scroll left";
    case ScrollRight:
      return "scroll right";
    // At the 32 % fit of a 4000 x 3000 picture the Up key zooms to 100 %; pressed at 100 % it
    // moves the scroll from 1000 to 940.
    case ZoomTo100OrScrollUp:
      return "scroll up; a picture shown smaller than 100 % with its whole height on the screen "
             "is zoomed to 100 % instead";
    // Two commands with one text, kept apart because their steps differ: the Down key moves the
    // scroll from 1000 to 1060, the wheel from 1000 to 1100.
    case ScrollDown:
    case WheelScrollDown:
      return "scroll down";
    case WheelScrollUp:
      return "scroll up";
    case ScrollPageUp:
      return "scroll up by a page";
    case ScrollPageDown:
      return "scroll down by a page";
    case ScrollTop:
      return "scroll to the top";
    case ScrollBottom:
      return "scroll to the bottom";
    case ZoomIn:
      return "zoom in one step (2 % … 5000 %)";
    case ZoomOut:
      return "zoom out one step";
    case ZoomTo100:
      return "100 %";
    case ZoomToDigit:
      return "100 % … 900 %";
    case ZoomToFit:
      return "the show's fit (`BestFitWhenOpen`)";
    // The table cannot settle this command alone. The logic picks by the show's option when the
    // wheel turns: 0 browses to the next picture, 1 zooms out (100 % to 80 %), 2 scrolls down.
    case WheelTowards:
      return "next picture (the show's `MouseWheelFunction` can make it zoom out or scroll down)";
    case WheelAway:
      return "previous picture (the show's `MouseWheelFunction` can make it zoom in or scroll up)";
  }
  return "?";
}

TEST(BrowserKeys, TheTableIsTheReadmes) {
  std::vector<TReadmeRow> rows = ReadmeTable("Browser key");
  for (const TReadmeRow& r : ReadmeTable("Browser wheel and mouse")) rows.push_back(r);
  // The four extra texts are gestures with mouse buttons, which the logic handles in its own
  // press, release and double-click methods and not through a TKey binding.
  CheckAgainstReadme(
      BrowserKeyTable(), rows,
      {"hold the left button on a picture shown whole",
       "drag with the left button on a larger picture", "right or middle button", "double click"},
      Describe);
}

// The modifier rules the README's rows do not spell out: a modifier the row does not
// name leaves a key's plain meaning (or none, for the zoom keys), and the wheel looks
// at Shift, then Alt, then Ctrl.
TEST(BrowserKeys, ModifierCombinationsTheReadmeDoesNotName) {
  using enum TBrowserCommand;
  // An empty Want means that no command is bound. Right with Ctrl and Alt matches neither the Alt
  // row nor the Ctrl row, so it falls back to the plain key; A with Shift has no such fallback,
  // while Plus keeps zooming in.
  const struct {
    TKey Key;
    TModifiers Modifiers;
    std::optional<TBrowserCommand> Want;
  } cases[] = {
      {TKey::Home, kCtrl | kShift, First},
      {TKey::Home, kAlt, First},
      {TKey::Right, kCtrl | kAlt, NextOrScrollRight},
      {TKey::Up, kCtrl, ZoomTo100OrScrollUp},
      {TKey::Plus, kCtrl | kShift, ZoomIn},
      {TKey::A, kShift, std::nullopt},
      {TKey::Digit5, kAlt, std::nullopt},
      {TKey::Escape, kCtrl, Close},
      {TKey::WheelTowards, kCtrl | kShift, Next},
      {TKey::WheelAway, kCtrl | kAlt, WheelScrollUp},
      {TKey::WheelTowards, kAlt | kShift, Next},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindBinding(BrowserKeyTable(), c.Key, c.Modifiers), c.Want)
        << int(c.Key) << " " << int(c.Modifiers);
}

std::string DescribeStrip(TStripCommand c) {
  switch (c) {
    case TStripCommand::Previous:
      return "the previous thumbnail";
    case TStripCommand::Next:
      return "the next thumbnail";
    case TStripCommand::First:
      return "the first thumbnail";
    case TStripCommand::Last:
      return "the last thumbnail";
    case TStripCommand::PageBack:
      return "back by as many thumbnails as the strip shows";
    case TStripCommand::PageForward:
      return "on by as many thumbnails as the strip shows";
  }
  return "?";
}

TEST(StripKeys, TheTableIsTheReadmes) {
  CheckAgainstReadme(StripKeyTable(), ReadmeTable("Strip key"), {}, DescribeStrip);
  // Modifiers change nothing.
  EXPECT_EQ(FindBinding(StripKeyTable(), TKey::Right, kCtrl | kAlt), TStripCommand::Next);
}

// A target is the focused index moved by the step and held within 0 and Count - 1: a page of 5 on
// from 7 of 10 gives 12, so 9, and a page back from 3 gives -2, so 0. A focus of -1 means no
// thumbnail is focused, and both Next and Previous then land on 0. With no thumbnails the result
// is still 0, which is no valid index, so a caller has to check the count itself.
TEST(StripKeys, TargetsStayWithinTheThumbnails) {
  using enum TStripCommand;
  const struct {
    TStripCommand Command;
    int Focused, Count, Page, Want;
  } cases[] = {
      {Next, 3, 10, 5, 4},         {Previous, 3, 10, 5, 2},
      {Previous, 0, 10, 5, 0},     {Next, 9, 10, 5, 9},
      {Previous, -1, 10, 5, 0},    {Next, -1, 10, 5, 0},
      {First, 7, 10, 5, 0},        {Last, 2, 10, 5, 9},
      {PageForward, 2, 10, 5, 7},  {PageForward, 7, 10, 5, 9},
      {PageBack, 7, 10, 5, 2},     {PageBack, 3, 10, 5, 0},
      {PageForward, 2, 10, 0, 3},  // a strip narrower than a thumbnail pages by one
      {Last, -1, 0, 5, 0},         // no thumbnails
  };
  for (const auto& c : cases)
    EXPECT_EQ(StripTarget(c.Command, c.Focused, c.Count, c.Page), c.Want)
        << int(c.Command) << " from " << c.Focused << " of " << c.Count;
}

}  // namespace
}  // namespace qv::test
