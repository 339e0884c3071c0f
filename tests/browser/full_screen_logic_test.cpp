#include "browser/full_screen_logic.h"

#include <gtest/gtest.h>

#include "app/kestrin_utils.h"
#include "browser_fakes.h"

namespace qv {
namespace {

using test::TBrowserRig;

constexpr TModifiers kNone = 0;
constexpr TModifiers kCtrlShift = kCtrl | kShift;
constexpr TModifiers kCtrlAlt = kCtrl | kAlt;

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
  rig.Logic->ImageViewKeyDown(TKey::Right, kNone);
  rig.Logic->ImageViewKeyDown(TKey::End, kNone);
  rig.Logic->ImageViewMouseWheel(true, kNone);
  EXPECT_TRUE(rig.Catalogue.Loads.empty());
  EXPECT_TRUE(rig.Logic->FormKeyDown(TKey::Escape));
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

// Each new picture is told settled once its opening zoom is set (the window fetches
// the sharper copy that zoom needs then), and only a new picture is.
TEST(BrowserLogic, EachStepSettlesAtItsOpeningZoom) {
  TBrowserRig rig(3, 4000, 3000, {0, 0});  // each picture opens at 100 %
  EXPECT_EQ(rig.View.SettledZooms, std::vector<double>{100});
  rig.View.ZoomValue = 250;
  rig.Logic->BrowseNext();       // settled after the zoom went back to 100 %
  rig.Logic->ListViewChange(1);  // the same picture again: nothing settles
  EXPECT_EQ(rig.View.SettledZooms, (std::vector<double>{100, 100}));
}

// A stand-in (the thumbnail) was shown while the picture decoded; when the picture
// arrives the zoom is set again only if its size differs, and the panel and status follow.
TEST(BrowserLogic, APictureArrivingForItsStandInKeepsTheZoomUnlessItsSizeDiffers) {
  TBrowserRig rig(3, 4000, 3000, {1, 0});
  rig.Logic->BrowseNext();
  ASSERT_DOUBLE_EQ(rig.View.ZoomValue, kFit);
  rig.View.ZoomValue = 200;  // the user zoomed in before the picture came
  rig.Logic->InfoDirty = false;
  const int writes = rig.Frame.StatusWrites, repaints = rig.View.Repaints;
  rig.Logic->PictureArrived(false);
  EXPECT_DOUBLE_EQ(rig.View.ZoomValue, 200);
  EXPECT_TRUE(rig.Logic->InfoDirty);  // the panel is parked: filled when it comes in
  EXPECT_EQ(rig.Frame.StatusWrites, writes + 1);
  EXPECT_EQ(rig.View.Repaints, repaints + 1);
  EXPECT_EQ(rig.View.Locks, 0);

  rig.View.PicW = 3000, rig.View.PicH = 4000;  // the record told the stored size
  rig.Logic->PictureArrived(true);
  EXPECT_DOUBLE_EQ(rig.View.ZoomValue, rig.Logic->FitZoom());
  EXPECT_LT(rig.View.ZoomValue, kFit);
}

TEST(BrowserLogic, Keys) {
  struct Case {
    TKey key;
    TModifiers shift;
    double zoomBefore;
    int wantIndex;       // from image 2 of 5
    double wantZoom;     // after (a browse applies the fit)
    int wantSX, wantSY;  // from (1000, 1000)
  } cases[] = {
      {TKey::Right, kNone, kFit, 3, kFit, 1000, 1000},  // whole picture: browse
      {TKey::Right, kNone, 100, 2, 100, 1060, 1000},    // enlarged: scroll
      {TKey::Right, kAlt, 100, 3, kFit, 1000, 1000},    // Alt always browses
      {TKey::Right, kCtrl, kFit, 2, kFit, 1060, 1000},
      {TKey::Right, kCtrlAlt, 100, 2, 100, 1060, 1000},  // two modifiers: neither rule's "Alt"
      {TKey::Left, kNone, kFit, 1, kFit, 1000, 1000},
      {TKey::Left, kNone, 100, 2, 100, 940, 1000},
      {TKey::Left, kAlt, 100, 1, kFit, 1000, 1000},
      {TKey::Left, kShift, kFit, 2, kFit, 940, 1000},
      {TKey::Home, kCtrl, 100, 2, 100, 1000, 0},
      {TKey::Home, kShift, 100, 2, 100, 1000, 0},
      {TKey::Home, kNone, 100, 0, kFit, 1000, 1000},
      {TKey::Home, kCtrlShift, 100, 0, kFit, 1000, 1000},
      {TKey::End, kShift, 100, 2, 100, 1000, 1000000},
      {TKey::End, kNone, 100, 4, kFit, 1000, 1000},
      {TKey::PageUp, kNone, 100, 1, kFit, 1000, 1000},
      {TKey::PageUp, kCtrl, 100, 2, 100, 1000, 500},
      {TKey::PageDown, kNone, 100, 3, kFit, 1000, 1000},
      {TKey::PageDown, kShift, 100, 2, 100, 1000, 1500},
      {TKey::Space, kNone, 100, 2, kFit, 1000, 1000},   // first to the fit
      {TKey::Space, kNone, kFit, 3, kFit, 1000, 1000},  // then on
      {TKey::Plus, kNone, kFit, 2, 40, 1000, 1000},
      {TKey::Plus, kCtrl, kFit, 2, 40, 1000, 1000},
      {TKey::Minus, kNone, kFit, 2, 20, 1000, 1000},
      {TKey::Minus, kNone, 37, 2, 32, 1000, 1000},
      {TKey::A, kNone, kFit, 2, 100, 1000, 1000},
      {TKey::A, kCtrl, kFit, 2, kFit, 1000, 1000},  // not without modifiers
      {TKey::Slash, kNone, kFit, 2, 100, 1000, 1000},
      {TKey::B, kNone, 300, 2, kFit, 1000, 1000},
      {TKey::Digit0, kNone, 300, 2, kFit, 1000, 1000},
      {TKey::Digit3, kNone, kFit, 2, 300, 1000, 1000},
      {TKey::Digit5, kNone, kFit, 2, 500, 1000, 1000},
      {TKey::Digit3, kShift, kFit, 2, kFit, 1000, 1000},
      {TKey::Up, kNone, kFit, 2, 100, 1000, 1000},  // whole height visible below 100: to 100
      {TKey::Up, kNone, 100, 2, 100, 1000, 940},
      {TKey::Up, kShift, kFit, 2, 40, 1000, 1000},
      {TKey::Down, kNone, kFit, 2, kFit, 1000, 1060},
      {TKey::Down, kShift, kFit, 2, 20, 1000, 1000},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(5, 4000, 3000);
    rig.At(2, c.zoomBefore);
    rig.View.SX = rig.View.SY = 1000;
    rig.Logic->ImageViewKeyDown(c.key, c.shift);
    const std::string what =
        "key " + std::to_string(int(c.key)) + " modifiers " + std::to_string(int(c.shift));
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
    rig.Logic->ImageViewKeyDown(TKey::Space, kNone);
    EXPECT_EQ(rig.Logic->CurIndex, 1) << mode;
  }
}

TEST(BrowserLogic, BrowsingStopsAtTheEnds) {
  TBrowserRig rig(2, 4000, 3000);
  rig.Logic->ImageViewKeyDown(TKey::Left, kNone);
  rig.Logic->ImageViewKeyDown(TKey::Home, kNone);
  EXPECT_EQ(rig.Catalogue.Loads, std::vector<int>{0});
  rig.Logic->ImageViewKeyDown(TKey::Right, kNone);
  rig.Logic->ImageViewKeyDown(TKey::Right, kNone);
  rig.Logic->ImageViewKeyDown(TKey::End, kNone);
  EXPECT_EQ(rig.Catalogue.Loads, (std::vector<int>{0, 1}));
}

TEST(BrowserLogic, CtrlSwitchesToSelectZoomAndBack) {
  TBrowserRig rig(2, 4000, 3000);
  rig.Logic->ImageViewKeyDown(TKey::Control, kCtrl);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::SelectZoom);
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::OwnCross);
  rig.Logic->ImageViewKeyUp(TKey::Control, kNone);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::Pan);
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::Magnifier);  // whole picture visible
  rig.View.ZoomValue = 100;
  rig.Logic->ImageViewKeyDown(TKey::Control, kCtrl);
  rig.Logic->ImageViewKeyUp(TKey::Control, kNone);
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::OpenHand);
}

TEST(BrowserLogic, Wheel) {
  enum Want { Next, Prev, ScrollDown, ScrollUp, ZoomOut, ZoomIn };
  struct Case {
    bool down;
    TModifiers shift;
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
    TMouseCursor before, after;
  } cases[] = {
      {kFit, TMouseCursor::Default, TMouseCursor::Magnifier},
      {kFit + 0.000005, TMouseCursor::OpenHand, TMouseCursor::Magnifier},  // within the tolerance
      {kFit + 0.0001, TMouseCursor::Magnifier, TMouseCursor::OpenHand},
      {100, TMouseCursor::OwnCross, TMouseCursor::OpenHand},
      {100, TMouseCursor::ClosedHand, TMouseCursor::ClosedHand},  // a drag keeps its hand
      {kFit, TMouseCursor::Pen, TMouseCursor::Pen},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(1, 4000, 3000);
    rig.View.ZoomValue = c.zoom;
    rig.View.CursorValue = c.before;
    rig.Logic->ImageViewMouseMove(600, 600, false, kNone);
    EXPECT_EQ(rig.View.CursorValue, c.after) << c.zoom << " " << int(c.before);
  }
  // Only with the keyboard focus and outside select-zoom; a modifier held leaves it.
  TBrowserRig rig(1, 4000, 3000);
  rig.View.Mode = TViewMouseMode::SelectZoom;
  rig.Logic->UpdateCursor();
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::Default);
  rig.View.Mode = TViewMouseMode::Pan;
  rig.Logic->ImageViewMouseMove(600, 600, false, kShift);
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::Default);
  // A zoom or scroll change updates it unless the magnifier hides it.
  rig.Logic->ImageViewViewChange();
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::Magnifier);
  rig.View.CursorValue = TMouseCursor::None;
  rig.Logic->ImageViewViewChange();
  EXPECT_EQ(rig.View.CursorValue, TMouseCursor::None);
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
  EXPECT_FALSE(rig.Logic->FormKeyDown(TKey::Space));
  EXPECT_TRUE(rig.Logic->FormKeyDown(TKey::Enter));
  EXPECT_TRUE(rig.Frame.Closed);
  TBrowserRig rig2(1, 4000, 3000);
  rig2.Logic->ImageViewDblClick();
  EXPECT_TRUE(rig2.Frame.Closed);
}

}  // namespace
}  // namespace qv
