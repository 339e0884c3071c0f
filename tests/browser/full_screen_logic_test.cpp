#include "browser/full_screen_logic.h"

#include <gtest/gtest.h>

#include "app/kestrin_utils.h"
#include "browser_fakes.h"

namespace qv {
namespace {

using test::TBrowserRig;

constexpr TShiftState kNone{};
constexpr TShiftState kShift{true, false, false};
constexpr TShiftState kCtrl{false, true, false};
constexpr TShiftState kAlt{false, false, true};
constexpr TShiftState kCtrlShift{true, true, false};
constexpr TShiftState kCtrlAlt{false, true, true};

// A 4000 x 3000 picture in a 1280 x 1024 view fits at 32.
constexpr double kFit = 32;

TEST(BrowserLogic, OpeningShowsTheFirstImageAtItsFit) {
  TBrowserRig rig(5, 4000, 3000);
  EXPECT_EQ(rig.Logic->CurIndex, 0);
  EXPECT_EQ(rig.Catalogue.Loads, std::vector<int>{0});
  EXPECT_DOUBLE_EQ(rig.View.ZoomValue, kFit);
  EXPECT_EQ(rig.Frame.Status, "5 个文件 (4.89 KB)，  D:\\Fotos\\IMG_0.JPG [ 1 / 5 ]");
  EXPECT_EQ(rig.View.Repaints, 1);  // one repaint for the load and the zoom
  EXPECT_EQ(rig.View.Locks, 0);
  EXPECT_EQ(rig.Frame.Busy, 0);
}

TEST(BrowserLogic, EachNewImageDecodesItsNeighboursAheadInTheDirectionOfTravel) {
  TBrowserRig rig(6, 4000, 3000);
  rig.Logic->BrowseNext();
  rig.Logic->BrowseNext();
  rig.Logic->BrowsePrevious();
  rig.Logic->BrowseLast();
  rig.Logic->ListViewChange(5);  // the same image again: nothing new
  const std::vector<std::vector<int>> want = {{1, 2}, {2, 3, 0}, {3, 4, 1}, {0, 2, 3}, {4, 3}};
  EXPECT_EQ(rig.Catalogue.Preloads, want);
}

TEST(BrowserLogic, NoImages) {
  TBrowserRig rig(0, 1, 1);
  EXPECT_EQ(rig.Logic->CurIndex, -1);
  EXPECT_TRUE(rig.Catalogue.Loads.empty());
  EXPECT_EQ(rig.Frame.Status, "0 个文件 (" + SizeToText(" ", 0) + ")，   [ 0 / 0 ]");
  rig.Logic->ImageViewKeyDown(vk::kRight, kNone);
  rig.Logic->ImageViewKeyDown(vk::kEnd, kNone);
  rig.Logic->ImageViewMouseWheel(true, kNone);
  EXPECT_TRUE(rig.Catalogue.Loads.empty());
  EXPECT_TRUE(rig.Logic->FormKeyDown(vk::kEscape));
  EXPECT_TRUE(rig.Frame.Closed);
}

TEST(BrowserLogic, SameItemRewritesTheStatusLineOnly) {
  TBrowserRig rig(5, 4000, 3000);
  const int writes = rig.Frame.StatusWrites;
  rig.Logic->ListViewChange(0);
  EXPECT_EQ(rig.Catalogue.Loads.size(), 1u);
  EXPECT_EQ(rig.Frame.StatusWrites, writes + 1);
}

TEST(BrowserLogic, ZoomOnANewImageByBestFitWhenOpen) {
  {
    TBrowserRig rig(3, 4000, 3000, {0, 0});  // 100 % at the top left
    rig.View.SX = rig.View.SY = 300;
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.ZoomValue, 100);
    EXPECT_EQ(rig.View.SX, 0);
    EXPECT_EQ(rig.View.SY, 0);
  }
  {
    TBrowserRig rig(3, 4000, 3000, {5, 0});  // zoom and scroll carry over
    rig.View.ZoomValue = 250;
    rig.View.SX = 300;
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.ZoomValue, 250);
    EXPECT_EQ(rig.View.SX, 300);
  }
  {
    TBrowserRig rig(3, 4000, 3000, {1, 0});
    rig.View.ZoomValue = 250;
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.ZoomValue, kFit);
  }
}

TEST(BrowserLogic, Keys) {
  struct Case {
    int key;
    TShiftState shift;
    double zoomBefore;
    int wantIndex;       // from image 2 of 5
    double wantZoom;     // after (a browse applies the fit)
    int wantSX, wantSY;  // from (1000, 1000)
  } cases[] = {
      {vk::kRight, kNone, kFit, 3, kFit, 1000, 1000},  // whole picture: browse
      {vk::kRight, kNone, 100, 2, 100, 1060, 1000},    // enlarged: scroll
      {vk::kRight, kAlt, 100, 3, kFit, 1000, 1000},    // Alt always browses
      {vk::kRight, kCtrl, kFit, 2, kFit, 1060, 1000},
      {vk::kRight, kCtrlAlt, 100, 2, 100, 1060, 1000},  // two modifiers: neither rule's "Alt"
      {vk::kLeft, kNone, kFit, 1, kFit, 1000, 1000},
      {vk::kLeft, kNone, 100, 2, 100, 940, 1000},
      {vk::kLeft, kAlt, 100, 1, kFit, 1000, 1000},
      {vk::kLeft, kShift, kFit, 2, kFit, 940, 1000},
      {vk::kHome, kCtrl, 100, 2, 100, 1000, 0},
      {vk::kHome, kShift, 100, 2, 100, 1000, 0},
      {vk::kHome, kNone, 100, 0, kFit, 1000, 1000},
      {vk::kHome, kCtrlShift, 100, 0, kFit, 1000, 1000},
      {vk::kEnd, kShift, 100, 2, 100, 1000, 1000000},
      {vk::kEnd, kNone, 100, 4, kFit, 1000, 1000},
      {vk::kPageUp, kNone, 100, 1, kFit, 1000, 1000},
      {vk::kPageUp, kCtrl, 100, 2, 100, 1000, 500},
      {vk::kPageDown, kNone, 100, 3, kFit, 1000, 1000},
      {vk::kPageDown, kShift, 100, 2, 100, 1000, 1500},
      {vk::kSpace, kNone, 100, 2, kFit, 1000, 1000},   // first to the fit
      {vk::kSpace, kNone, kFit, 3, kFit, 1000, 1000},  // then on
      {vk::kOemPlus, kNone, kFit, 2, 40, 1000, 1000},
      {vk::kAdd, kCtrl, kFit, 2, 40, 1000, 1000},
      {vk::kOemMinus, kNone, kFit, 2, 20, 1000, 1000},
      {vk::kSubtract, kNone, 37, 2, 32, 1000, 1000},
      {vk::kA, kNone, kFit, 2, 100, 1000, 1000},
      {vk::kA, kCtrl, kFit, 2, kFit, 1000, 1000},  // not without modifiers
      {vk::kDivide, kNone, kFit, 2, 100, 1000, 1000},
      {vk::kB, kNone, 300, 2, kFit, 1000, 1000},
      {vk::k0, kNone, 300, 2, kFit, 1000, 1000},
      {vk::k0 + 3, kNone, kFit, 2, 300, 1000, 1000},
      {vk::kNumpad0 + 5, kNone, kFit, 2, 500, 1000, 1000},
      {vk::k0 + 3, kShift, kFit, 2, kFit, 1000, 1000},
      {vk::kUp, kNone, kFit, 2, 100, 1000, 1000},  // whole height visible below 100: to 100
      {vk::kUp, kNone, 100, 2, 100, 1000, 940},
      {vk::kUp, kShift, kFit, 2, 40, 1000, 1000},
      {vk::kDown, kNone, kFit, 2, kFit, 1000, 1060},
      {vk::kDown, kShift, kFit, 2, 20, 1000, 1000},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(5, 4000, 3000);
    rig.At(2, c.zoomBefore);
    rig.View.SX = rig.View.SY = 1000;
    rig.Logic->ImageViewKeyDown(c.key, c.shift);
    const std::string what = "key " + std::to_string(c.key) + " shift " +
                             std::to_string(c.shift.Shift) + std::to_string(c.shift.Ctrl) +
                             std::to_string(c.shift.Alt);
    EXPECT_EQ(rig.Logic->CurIndex, c.wantIndex) << what;
    EXPECT_DOUBLE_EQ(rig.View.ZoomValue, c.wantZoom) << what;
    EXPECT_EQ(rig.View.SX, c.wantSX) << what;
    EXPECT_EQ(rig.View.SY, c.wantSY) << what;
  }
}

TEST(BrowserLogic, SpaceAlwaysBrowsesWithoutAFit) {
  for (int mode : {0, 5}) {
    TBrowserRig rig(3, 4000, 3000, {mode, 0});
    rig.View.ZoomValue = 250;
    rig.Logic->ImageViewKeyDown(vk::kSpace, kNone);
    EXPECT_EQ(rig.Logic->CurIndex, 1) << mode;
  }
}

TEST(BrowserLogic, BrowsingStopsAtTheEnds) {
  TBrowserRig rig(2, 4000, 3000);
  rig.Logic->ImageViewKeyDown(vk::kLeft, kNone);
  rig.Logic->ImageViewKeyDown(vk::kHome, kNone);
  EXPECT_EQ(rig.Catalogue.Loads, std::vector<int>{0});
  rig.Logic->ImageViewKeyDown(vk::kRight, kNone);
  rig.Logic->ImageViewKeyDown(vk::kRight, kNone);
  rig.Logic->ImageViewKeyDown(vk::kEnd, kNone);
  EXPECT_EQ(rig.Catalogue.Loads, (std::vector<int>{0, 1}));
}

TEST(BrowserLogic, CtrlSwitchesToSelectZoomAndBack) {
  TBrowserRig rig(2, 4000, 3000);
  rig.Logic->ImageViewKeyDown(vk::kControl, kCtrl);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::SelectZoom);
  EXPECT_EQ(rig.View.CursorValue, cursors::kCross);
  rig.Logic->ImageViewKeyUp(vk::kControl, kNone);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::Pan);
  EXPECT_EQ(rig.View.CursorValue, cursors::kMagnifier);  // whole picture visible
  rig.View.ZoomValue = 100;
  rig.Logic->ImageViewKeyDown(vk::kControl, kCtrl);
  rig.Logic->ImageViewKeyUp(vk::kControl, kNone);
  EXPECT_EQ(rig.View.CursorValue, cursors::kOpenHand);
}

TEST(BrowserLogic, Wheel) {
  enum Want { Next, Prev, ScrollDown, ScrollUp, ZoomOut, ZoomIn };
  struct Case {
    bool down;
    TShiftState shift;
    int wheelFunction;
    Want want;
  } cases[] = {
      {true, kCtrlShift, 1, Next},                                   // Shift wins over Ctrl
      {false, kShift, 1, Prev},    {true, kCtrlAlt, 0, ScrollDown},  // Alt wins over Ctrl
      {false, kAlt, 0, ScrollUp},  {true, kCtrl, 0, ZoomOut},       {false, kCtrl, 0, ZoomIn},
      {true, kNone, 0, Next},      {false, kNone, 0, Prev},         {true, kNone, 1, ZoomOut},
      {false, kNone, 1, ZoomIn},   {true, kNone, 2, ScrollDown},    {false, kNone, 7, ScrollUp},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(5, 4000, 3000, {1, c.wheelFunction});
    rig.At(2, kFit);
    rig.View.SY = 1000;
    rig.Logic->ImageViewMouseWheel(c.down, c.shift);
    const int index = rig.Logic->CurIndex;
    const double zoom = rig.View.ZoomValue;
    const int sy = rig.View.SY;
    switch (c.want) {
      case Next:
        EXPECT_EQ(index, 3);
        break;
      case Prev:
        EXPECT_EQ(index, 1);
        break;
      case ScrollDown:
        EXPECT_EQ(sy, 1100);
        break;
      case ScrollUp:
        EXPECT_EQ(sy, 900);
        break;
      case ZoomOut:
        EXPECT_DOUBLE_EQ(zoom, 20);
        break;
      case ZoomIn:
        EXPECT_DOUBLE_EQ(zoom, 40);
        break;
    }
    if (c.want != Next && c.want != Prev) {
      EXPECT_EQ(index, 2);
    }
  }
}

TEST(BrowserLogic, CursorRule) {
  struct Case {
    double zoom;
    int before, after;
  } cases[] = {
      {kFit, cursors::kDefault, cursors::kMagnifier},
      {kFit + 0.000005, cursors::kOpenHand, cursors::kMagnifier},  // within the tolerance
      {kFit + 0.0001, cursors::kMagnifier, cursors::kOpenHand},
      {100, cursors::kCross, cursors::kOpenHand},
      {100, cursors::kCloseHand, cursors::kCloseHand},  // a drag keeps its hand
      {kFit, 1233, 1233},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(1, 4000, 3000);
    rig.View.ZoomValue = c.zoom;
    rig.View.CursorValue = c.before;
    rig.Logic->ImageViewMouseMove(600, 600, false, kNone);
    EXPECT_EQ(rig.View.CursorValue, c.after) << c.zoom << " " << c.before;
  }
  // Only with the keyboard focus and outside select-zoom; a modifier held leaves it.
  TBrowserRig rig(1, 4000, 3000);
  rig.View.Mode = TViewMouseMode::SelectZoom;
  rig.Logic->UpdateCursor();
  EXPECT_EQ(rig.View.CursorValue, cursors::kDefault);
  rig.View.Mode = TViewMouseMode::Pan;
  rig.Logic->ImageViewMouseMove(600, 600, false, kShift);
  EXPECT_EQ(rig.View.CursorValue, cursors::kDefault);
  // A zoom or scroll change updates it unless the magnifier hides it.
  rig.Logic->ImageViewViewChange();
  EXPECT_EQ(rig.View.CursorValue, cursors::kMagnifier);
  rig.View.CursorValue = cursors::kNone;
  rig.Logic->ImageViewViewChange();
  EXPECT_EQ(rig.View.CursorValue, cursors::kNone);
}

TEST(BrowserLogic, ClosingButtons) {
  for (auto button : {TMouseButton::Right, TMouseButton::Middle}) {
    TBrowserRig rig(1, 4000, 3000);
    rig.Logic->ImageViewMouseUp(button, 10, 10);
    EXPECT_TRUE(rig.Frame.Closed);
  }
  TBrowserRig rig(1, 4000, 3000);
  rig.Logic->ImageViewMouseUp(TMouseButton::Left, 10, 10);
  EXPECT_FALSE(rig.Frame.Closed);
  EXPECT_FALSE(rig.Logic->FormKeyDown(vk::kSpace));
  EXPECT_TRUE(rig.Logic->FormKeyDown(vk::kReturn));
  EXPECT_TRUE(rig.Frame.Closed);
  TBrowserRig rig2(1, 4000, 3000);
  rig2.Logic->ImageViewDblClick();
  EXPECT_TRUE(rig2.Frame.Closed);
}

}  // namespace
}  // namespace qv
