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

// The positions of each preload, without their levels.
std::vector<std::vector<int>> PreloadedPositions(const test::TFakeCatalogue& catalogue) {
  std::vector<std::vector<int>> out;
  for (const auto& wishes : catalogue.Preloads) {
    out.emplace_back();
    for (const TPositionWish& w : wishes)
      if (w.Level == TBrowserLevel::Fitted) out.back().push_back(w.Position);
  }
  return out;
}

TEST(BrowserLogic, OpeningShowsTheFirstImageAtItsFit) {
  TBrowserRig rig(5, 4000, 3000);
  EXPECT_EQ(rig.Logic->CurIndex, 0);
  EXPECT_EQ(rig.Catalogue.Loads, std::vector<int>{0});
  EXPECT_DOUBLE_EQ(rig.View.Zoom, kFit);
  EXPECT_EQ(rig.View.Scroll, (TViewPoint{0, 0}));
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::Pan);  // the window starts in pan mode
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
  EXPECT_EQ(PreloadedPositions(rig.Catalogue), want);
}

TEST(BrowserLogic, NoImages) {
  TBrowserRig rig(0, 1, 1);
  EXPECT_EQ(rig.Logic->CurIndex, -1);
  EXPECT_TRUE(rig.Catalogue.Loads.empty());
  EXPECT_EQ(rig.Frame.Status, "0 个文件 (" + SizeToText(" ", 0) + ")，   [ 0 / 0 ]");
  rig.Logic->ImageViewKeyDown(TKey::Right, kNone);
  rig.Logic->ImageViewKeyDown(TKey::End, kNone);
  rig.Logic->ImageViewKeyDown(TKey::Digit5, kNone);
  rig.Logic->ImageViewMouseWheel(true, kNone);
  EXPECT_TRUE(rig.Catalogue.Loads.empty());
  EXPECT_TRUE(rig.Catalogue.Wholes.empty());
  EXPECT_TRUE(rig.Logic->FormKeyDown(TKey::Escape));
  EXPECT_TRUE(rig.Frame.Closed);
}

TEST(BrowserLogic, SameItemRewritesTheStatusLineOnly) {
  TBrowserRig rig(5, 4000, 3000);
  const int writes = rig.Frame.StatusWrites, tells = rig.View.Tells;
  rig.Logic->ListViewChange(0);
  EXPECT_EQ(rig.Catalogue.Loads.size(), 1u);
  EXPECT_EQ(rig.Frame.StatusWrites, writes + 1);
  EXPECT_EQ(rig.View.Tells, tells);
}

TEST(BrowserLogic, ZoomOnANewImageByBestFitWhenOpen) {
  {
    TBrowserRig rig(3, 4000, 3000, {0, 0});  // 100 % at the top left
    rig.View.UserMoves(100, {300, 300});
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.Zoom, 100);
    EXPECT_EQ(rig.View.Scroll, (TViewPoint{0, 0}));
  }
  {
    TBrowserRig rig(3, 4000, 3000, {5, 0});  // zoom and scroll carry over
    rig.View.UserMoves(250, {300, 200});
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.Zoom, 250);
    EXPECT_EQ(rig.View.Scroll, (TViewPoint{300, 200}));
  }
  {
    TBrowserRig rig(3, 4000, 3000, {1, 0});
    rig.View.UserMoves(250, {300, 200});
    rig.Logic->BrowseNext();
    EXPECT_DOUBLE_EQ(rig.View.Zoom, kFit);
    EXPECT_EQ(rig.View.Scroll, (TViewPoint{0, 0}));
  }
}

// The view holds the copy fitted to the screen (1280 wide for 4000 x 3000); a zoom that
// shows more pixels than that asks once per picture for the whole one, whoever zoomed,
// and the next picture ahead is then decoded whole too.
TEST(BrowserLogic, TheWholePictureIsAskedForOnceWhenTheZoomNeedsIt) {
  using enum TBrowserLevel;
  {
    TBrowserRig rig(3, 4000, 3000, {0, 0});  // each picture opens at 100 %
    EXPECT_EQ(rig.Catalogue.Wholes, std::vector<int>{0});
    EXPECT_EQ(rig.Catalogue.Preloads.back(),
              (std::vector<TPositionWish>{{1, Fitted}, {1, Whole}, {2, Fitted}}));
    rig.Logic->ImageViewKeyDown(TKey::Plus, kNone);
    rig.Logic->BrowseNext();
    rig.Logic->ListViewChange(1);  // the same picture again: nothing more
    EXPECT_EQ(rig.Catalogue.Wholes, (std::vector<int>{0, 1}));
    rig.Catalogue.StandIns = true;  // a thumbnail stands in: its picture comes first
    rig.Logic->BrowseNext();
    EXPECT_EQ(rig.Catalogue.Wholes, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.Catalogue.Preloads.back(),
              (std::vector<TPositionWish>{{1, Fitted}, {0, Fitted}}));
  }
  {
    TBrowserRig rig(3, 4000, 3000);  // at its fit the fitted copy is enough
    EXPECT_TRUE(rig.Catalogue.Wholes.empty());
    EXPECT_EQ(rig.Catalogue.Preloads.back(),
              (std::vector<TPositionWish>{{1, Fitted}, {2, Fitted}}));
    EXPECT_EQ(rig.Logic->WishedLevel(), Fitted);
    rig.Logic->ImageViewKeyDown(TKey::Plus, kNone);  // 40 %: 1600 pixels wide
    EXPECT_EQ(rig.Logic->WishedLevel(), Whole);
    EXPECT_EQ(rig.Catalogue.Wholes, std::vector<int>{0});
    rig.View.UserMoves(200, {500, 500});  // a select-zoom rectangle of the view's
    rig.Logic->BrowseNext();
    rig.View.UserMoves(200, {500, 500});
    EXPECT_EQ(rig.Catalogue.Wholes, (std::vector<int>{0, 1}));
  }
  {
    TBrowserRig rig(3, 1000, 800, {0, 0});  // held whole: never
    rig.Logic->ImageViewKeyDown(TKey::Digit5, kNone);
    EXPECT_TRUE(rig.Catalogue.Wholes.empty());
  }
}

// A stand-in (the thumbnail) was shown while the picture decoded; when the picture
// arrives the zoom is set again only if its size differs, and the panel and status follow.
TEST(BrowserLogic, APictureArrivingForItsStandInKeepsTheZoomUnlessItsSizeDiffers) {
  TBrowserRig rig(3, 4000, 3000, {1, 0});
  rig.Catalogue.StandIns = true;
  rig.Logic->BrowseNext();
  ASSERT_DOUBLE_EQ(rig.View.Zoom, kFit);
  rig.View.UserMoves(200, {600, 400});  // the user zoomed in before the picture came
  EXPECT_TRUE(rig.Catalogue.Wholes.empty()) << "a stand-in waits for its picture first";
  rig.Logic->InfoDirty = false;
  const int writes = rig.Frame.StatusWrites, repaints = rig.View.Repaints;
  rig.Logic->PictureArrived({4000, 3000, 1280, false, false});
  EXPECT_DOUBLE_EQ(rig.View.Zoom, 200);
  EXPECT_EQ(rig.View.Scroll, (TViewPoint{600, 400}));
  EXPECT_EQ(rig.Catalogue.Wholes, std::vector<int>{1});  // 200 % needs the whole one
  EXPECT_TRUE(rig.Logic->InfoDirty);  // the panel is parked: filled when it comes in
  EXPECT_EQ(rig.Frame.StatusWrites, writes + 1);
  EXPECT_EQ(rig.View.Repaints, repaints + 1);
  EXPECT_EQ(rig.View.Locks, 0);

  // The record told the stored size of a turned picture.
  rig.Logic->BrowseNext();
  rig.Logic->PictureArrived({3000, 4000, 768, false, false});
  EXPECT_DOUBLE_EQ(rig.View.Zoom, rig.Logic->FitZoom());
  EXPECT_LT(rig.View.Zoom, kFit);
  EXPECT_EQ(rig.Logic->Viewport().PictureHeight(), 4000);
}

// What the view moves by itself (a drag, a select-zoom rectangle, a new size) the logic
// takes into its viewport; where its clamp differs, the view is told the logic's.
TEST(BrowserLogic, TheViewsOwnMovesAreTakenAndClampedByTheLogic) {
  TBrowserRig rig(2, 4000, 3000);
  int tells = rig.View.Tells;
  rig.View.UserMoves(100, {1000, 700});  // within the picture: nothing to tell back
  EXPECT_EQ(rig.View.Tells, tells);
  EXPECT_EQ(rig.Logic->Viewport().Scroll(), (TViewPoint{1000, 700}));
  rig.Logic->ImageViewKeyDown(TKey::Left, kNone);  // scrolls from where the drag left it
  EXPECT_EQ(rig.View.Scroll, (TViewPoint{940, 700}));

  tells = rig.View.Tells;
  rig.View.UserMoves(100, {5000, -20});  // 4000 x 3000 at 100 % in 1280 x 1024
  EXPECT_EQ(rig.View.Tells, tells + 1);
  EXPECT_EQ(rig.View.Scroll, (TViewPoint{2720, 0}));

  rig.Logic->ViewResized(1920, 1080, 1);  // a larger view: the scroll follows
  EXPECT_EQ(rig.View.Scroll, (TViewPoint{2080, 0}));
  EXPECT_DOUBLE_EQ(rig.View.Zoom, 100);
  EXPECT_DOUBLE_EQ(rig.Logic->FitZoom(), 36);
}

TEST(BrowserLogic, Keys) {
  // The centre of the view stays on the picture point (2000, 1500) when the zoom
  // changes about it from the fit: the scroll is that point at the new zoom minus
  // (640, 512).
  struct Case {
    TKey key;
    TModifiers shift;
    double zoomBefore;  // from (1000, 1000), clamped: (0, 0) at the fit
    int wantIndex;      // from image 2 of 5
    double wantZoom;    // after (a browse applies the fit)
    TViewPoint wantScroll;
  } cases[] = {
      {TKey::Right, kNone, kFit, 3, kFit, {0, 0}},      // whole picture: browse
      {TKey::Right, kNone, 100, 2, 100, {1060, 1000}},  // enlarged: scroll
      {TKey::Right, kAlt, 100, 3, kFit, {0, 0}},        // Alt always browses
      {TKey::Right, kCtrl, kFit, 2, kFit, {0, 0}},      // scrolls, nowhere to go
      {TKey::Right, kCtrl, 100, 2, 100, {1060, 1000}},
      {TKey::Right, kCtrlAlt, 100, 2, 100, {1060, 1000}},  // two modifiers: not "Alt"
      {TKey::Left, kNone, kFit, 1, kFit, {0, 0}},
      {TKey::Left, kNone, 100, 2, 100, {940, 1000}},
      {TKey::Left, kAlt, 100, 1, kFit, {0, 0}},
      {TKey::Left, kShift, 100, 2, 100, {940, 1000}},
      {TKey::Home, kCtrl, 100, 2, 100, {1000, 0}},
      {TKey::Home, kShift, 100, 2, 100, {1000, 0}},
      {TKey::Home, kNone, 100, 0, kFit, {0, 0}},
      {TKey::Home, kCtrlShift, 100, 0, kFit, {0, 0}},
      {TKey::End, kShift, 100, 2, 100, {1000, 1976}},  // the bottom
      {TKey::End, kNone, 100, 4, kFit, {0, 0}},
      {TKey::PageUp, kNone, 100, 1, kFit, {0, 0}},
      {TKey::PageUp, kCtrl, 100, 2, 100, {1000, 500}},
      {TKey::PageDown, kNone, 100, 3, kFit, {0, 0}},
      {TKey::PageDown, kShift, 100, 2, 100, {1000, 1500}},
      {TKey::Space, kNone, 100, 2, kFit, {0, 0}},   // first to the fit
      {TKey::Space, kNone, kFit, 3, kFit, {0, 0}},  // then on
      {TKey::Plus, kNone, kFit, 2, 40, {160, 88}},
      {TKey::Plus, kCtrl, kFit, 2, 40, {160, 88}},
      {TKey::Minus, kNone, kFit, 2, 20, {0, 0}},
      {TKey::Minus, kNone, 37, 2, 32, {0, 0}},
      {TKey::A, kNone, kFit, 2, 100, {1360, 988}},
      {TKey::A, kCtrl, kFit, 2, kFit, {0, 0}},  // not without modifiers
      {TKey::Slash, kNone, kFit, 2, 100, {1360, 988}},
      {TKey::B, kNone, 300, 2, kFit, {0, 0}},
      {TKey::Digit0, kNone, 300, 2, kFit, {0, 0}},
      {TKey::Digit3, kNone, kFit, 2, 300, {5360, 3988}},
      {TKey::Digit5, kNone, kFit, 2, 500, {9360, 6988}},
      {TKey::Digit3, kShift, kFit, 2, kFit, {0, 0}},
      {TKey::Up, kNone, kFit, 2, 100, {1360, 988}},  // whole height visible below 100: to 100
      {TKey::Up, kNone, 100, 2, 100, {1000, 940}},
      {TKey::Up, kShift, kFit, 2, 40, {160, 88}},
      {TKey::Down, kNone, 100, 2, 100, {1000, 1060}},
      {TKey::Down, kShift, kFit, 2, 20, {0, 0}},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(5, 4000, 3000);
    rig.At(2, c.zoomBefore, {1000, 1000});
    rig.Logic->ImageViewKeyDown(c.key, c.shift);
    const std::string what =
        "key " + std::to_string(int(c.key)) + " modifiers " + std::to_string(int(c.shift));
    EXPECT_EQ(rig.Logic->CurIndex, c.wantIndex) << what;
    EXPECT_DOUBLE_EQ(rig.View.Zoom, c.wantZoom) << what;
    EXPECT_EQ(rig.View.Scroll, c.wantScroll) << what;
  }
}

TEST(BrowserLogic, SpaceAlwaysBrowsesWithoutAFit) {
  for (int mode : {0, 5}) {
    TBrowserRig rig(3, 4000, 3000, {mode, 0});
    rig.View.UserMoves(250, {});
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
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::OwnCross);
  rig.Logic->ImageViewKeyUp(TKey::Control, kNone);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::Pan);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Magnifier);  // whole picture visible
  rig.Logic->ImageViewKeyDown(TKey::Control, kCtrl);
  rig.View.UserMoves(100, {});  // the rectangle dragged
  rig.Logic->ImageViewKeyUp(TKey::Control, kNone);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::OpenHand);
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
    rig.At(2, 100, {1000, 1000});
    rig.Logic->ImageViewMouseWheel(c.down, c.shift);
    const int index = rig.Logic->CurIndex;
    const double zoom = rig.View.Zoom;
    const double sy = rig.View.Scroll.Y;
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
        EXPECT_DOUBLE_EQ(zoom, 80);
        break;
      case ZoomIn:
        EXPECT_DOUBLE_EQ(zoom, 125);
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
      {kFit, TMouseCursor::Pen, TMouseCursor::Pen},
  };
  for (const Case& c : cases) {
    TBrowserRig rig(1, 4000, 3000);
    rig.View.UserMoves(c.zoom, {});
    rig.Logic->SetViewCursor(c.before);
    rig.Logic->ImageViewMouseMove(600, 600, false, kNone);
    EXPECT_EQ(rig.View.Cursor, c.after) << c.zoom << " " << int(c.before);
  }
  // Only with the keyboard focus and outside select-zoom; a modifier held leaves it.
  TBrowserRig rig(1, 4000, 3000);
  rig.Logic->ImageViewKeyDown(TKey::Control, kCtrl);
  rig.Logic->SetViewCursor(TMouseCursor::Default);
  rig.Logic->UpdateCursor();
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Default);
  rig.Logic->ImageViewKeyUp(TKey::Control, kNone);
  rig.Logic->SetViewCursor(TMouseCursor::Default);
  rig.Logic->ImageViewMouseMove(600, 600, false, kShift);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Default);
  rig.View.Focus = false;
  rig.Logic->UpdateCursor();
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Default);
  rig.View.Focus = true;
  // A zoom or scroll change updates it unless the magnifier hides it.
  rig.View.UserMoves(kFit, {});
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Magnifier);
  rig.Logic->SetViewCursor(TMouseCursor::None);
  rig.View.UserMoves(100, {});
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::None);
}

// A press that pans drags the picture with the closed hand, which the cursor rule leaves
// alone until the button is released.
TEST(BrowserLogic, ADragKeepsItsClosedHand) {
  TBrowserRig rig(1, 4000, 3000);
  rig.View.UserMoves(100, {500, 500});
  ASSERT_EQ(rig.View.Cursor, TMouseCursor::OpenHand);
  rig.Logic->ImageViewMouseDown(TMouseButton::Left, 600, 600);
  EXPECT_EQ(rig.Logic->Cursor(), TMouseCursor::ClosedHand);
  rig.Logic->ImageViewMouseMove(500, 600, true, kNone);
  rig.View.UserMoves(100, {600, 500});
  const int sets = rig.View.CursorSets;
  rig.Logic->ImageViewKeyDown(TKey::B, kNone);  // to the fit while dragging
  EXPECT_DOUBLE_EQ(rig.View.Zoom, kFit);
  EXPECT_EQ(rig.View.CursorSets, sets);
  rig.Logic->ImageViewMouseUp(TMouseButton::Left, 500, 600);
  EXPECT_EQ(rig.Logic->Cursor(), TMouseCursor::OpenHand);
  rig.Logic->ImageViewMouseMove(500, 600, false, kNone);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Magnifier);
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
