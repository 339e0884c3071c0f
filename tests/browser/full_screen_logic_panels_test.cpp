// The strip that hides itself, the information panel at the right edge and the
// magnifier, driven by a virtual clock.
#include <gtest/gtest.h>

#include "browser/full_screen_logic.h"
#include "browser_fakes.h"

namespace qv {
namespace {

using test::TBrowserRig;

TEST(Strip, SlidesAwayAfterTheFirstSecondAndComesBackAtTheTop) {
  TBrowserRig rig(3, 4000, 3000);
  rig.Logic->ImageViewMouseMove(600, 600, false, {});  // the pointer is over the picture
  rig.Clock.AdvanceTo(1000);
  EXPECT_EQ(rig.Frame.StripTopValue, 0);  // not within the first second
  rig.Clock.AdvanceTo(1000 + 12 * 20);
  EXPECT_EQ(rig.Frame.StripTopValue, -180);  // 12 steps of 15: still partly shown
  rig.Clock.AdvanceTo(1000 + 13 * 20);
  EXPECT_EQ(rig.Frame.StripTopValue, -195);  // hidden after 13 steps
  rig.Clock.AdvanceTo(2000);
  EXPECT_EQ(rig.Frame.StripTopValue, -195);
  EXPECT_EQ(rig.Logic->TopTimer().Interval(), 0);  // stopped by the regular tick

  rig.Logic->ImageViewMouseMove(600, 2, false, {});  // the top rows
  EXPECT_EQ(rig.Frame.StripTopValue, 0);
  EXPECT_EQ(rig.Frame.Reveals, 1);
  rig.Frame.PointerInStrip = true;
  rig.Logic->ImageViewMouseMove(600, 600, false, {});
  rig.Clock.Advance(200);
  EXPECT_EQ(rig.Frame.StripTopValue, 0);  // stays while the pointer is over it
  rig.Frame.PointerInStrip = false;
  rig.Clock.Advance(40);
  EXPECT_EQ(rig.Frame.StripTopValue, -30);
}

TEST(Strip, MovesWithAButtonOrModifierLeaveItAlone) {
  TBrowserRig rig(3, 4000, 3000);
  rig.Logic->PutStripAway();
  rig.Logic->ImageViewMouseMove(600, 1, true, {});
  rig.Logic->ImageViewMouseMove(600, 1, false, kCtrl);
  EXPECT_EQ(rig.Frame.StripTopValue, -203);
  EXPECT_FALSE(rig.Logic->StripShown());
}

TEST(InfoPanel, ComesInAtTheRightEdgeWithinItsSpan) {
  TBrowserRig rig(3, 4000, 3000);  // 1280 x 1024: the panel spans rows 291 ... 733
  struct Case {
    int x, y;
    bool in;
  } cases[] = {
      {1279, 290, false}, {1279, 291, true},  {1279, 733, true},
      {1279, 734, false}, {1275, 500, false}, {1276, 500, true},
  };
  EXPECT_EQ(rig.Frame.PanelTop, 291);
  for (const Case& c : cases) {
    rig.Logic->ImageViewMouseMove(c.x, c.y, false, {});
    EXPECT_EQ(rig.Frame.PanelLeft, c.in ? 980 : kInfoPanelParked) << c.x << "," << c.y;
    EXPECT_EQ(rig.Logic->InfoPanelShown(), c.in) << c.x << "," << c.y;
    EXPECT_EQ(rig.Frame.PanelTop, 291);
  }
  EXPECT_EQ(rig.Frame.StripTopValue, -203);  // put away by the panel
  rig.Logic->ImageViewMouseMove(1279, 500, false, {});
  rig.Logic->ImageViewMouseMove(600, 500, false, {});
  EXPECT_EQ(rig.Frame.PanelLeft, kInfoPanelParked);  // the first move over the picture

  // A window of another size: the panel is centred again and the edge moves with it.
  rig.Logic->WindowResized(1920, 1081);
  EXPECT_EQ(rig.Frame.PanelTop, 320);  // 639 / 2 rounded
  rig.Logic->ImageViewMouseMove(1919, 320, false, {});
  EXPECT_EQ(rig.Frame.PanelLeft, 1620);
}

TEST(InfoPanel, FilledOncePerShownImage) {
  TBrowserRig rig(3, 4000, 3000);
  rig.Logic->ImageViewMouseMove(1279, 500, false, {});
  rig.Logic->ImageViewMouseMove(600, 500, false, {});
  rig.Logic->ImageViewMouseMove(1279, 500, false, {});
  EXPECT_EQ(rig.Frame.Fills, 1);
  rig.Logic->ImageViewMouseMove(600, 500, false, {});
  rig.Logic->BrowseNext();  // hidden: filled the next time it comes in
  rig.Logic->BrowseNext();
  EXPECT_EQ(rig.Frame.Fills, 1);
  EXPECT_TRUE(rig.Logic->InfoDirty);
  rig.Logic->ImageViewMouseMove(1279, 500, false, {});
  EXPECT_EQ(rig.Frame.Fills, 2);
  rig.Logic->BrowsePrevious();  // shown: filled at once
  EXPECT_EQ(rig.Frame.Fills, 3);
  EXPECT_FALSE(rig.Logic->InfoDirty);
}

TEST(Magnifier, LeftPressDecidesBetweenPanAndMagnifier) {
  struct Case {
    int w, h;
    double zoom;
    bool selectZoom;  // Ctrl held: the view drags its rectangle itself
    bool magnifier;
    std::vector<double> copies;
  } cases[] = {
      {1600, 1200, 80, false, true, {2}},  // 1.92 MP at its fit: a 200 % copy
      {2592, 1944, 45, false, true, {}},   // 100 %: straight from the picture
      {2592, 1944, 39, false, true, {}},   {4000, 2000, 32, false, true, {}},  // 8 MP
      {1600, 1200, 250, false, false, {}},                                     // enlarged: pans
      {4000, 3000, 100, false, false, {}},                                     // not wholly shown
      {1600, 1200, 80, true, false, {}},                                       // select-zoom
  };
  for (const Case& c : cases) {
    TBrowserRig rig(1, c.w, c.h);
    rig.View.UserMoves(c.zoom, {});
    if (c.selectZoom) rig.Logic->ImageViewKeyDown(TKey::Control, kCtrl);
    rig.Logic->ImageViewMouseDown(TMouseButton::Left, 300, 200);
    const std::string what =
        std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.zoom);
    EXPECT_EQ(rig.Logic->MagnifierOn, c.magnifier) << what;
    EXPECT_EQ(rig.Frame.Copies, c.copies) << what;
    if (c.magnifier) {
      EXPECT_EQ(rig.View.Mode, TViewMouseMode::None) << what;
      EXPECT_EQ(rig.View.Cursor, TMouseCursor::None) << what;
      EXPECT_TRUE(rig.Frame.Magnifier && rig.Frame.Clipped) << what;
      EXPECT_EQ(rig.Frame.StripTopValue, -203) << what;
      EXPECT_EQ(rig.Logic->MagnifierX, 300);
    } else {
      EXPECT_EQ(rig.View.Mode, c.selectZoom ? TViewMouseMode::SelectZoom : TViewMouseMode::Pan)
          << what;
      EXPECT_FALSE(rig.Frame.Magnifier) << what;
    }
  }
}

TEST(Magnifier, TracksEndsAndBuildsItsCopyOncePerImage) {
  TBrowserRig rig(2, 1600, 1200);  // fits at 80
  rig.Logic->ImageViewMouseDown(TMouseButton::Left, 300, 200);
  rig.Logic->ImageViewMouseMove(400, 250, true, {});
  EXPECT_EQ(rig.Logic->MagnifierX, 400);
  EXPECT_EQ(rig.Frame.MagnifierRepaints, 1);
  // Off the picture (1600 x 1200 at 80 % covers 1280 x 960): hidden, pointer released.
  rig.Logic->ImageViewMouseMove(400, 1000, true, {});
  EXPECT_FALSE(rig.Frame.Magnifier);
  EXPECT_FALSE(rig.Frame.Clipped);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Default);
  rig.Logic->ImageViewMouseMove(400, 900, true, {});
  EXPECT_TRUE(rig.Frame.Magnifier);
  EXPECT_TRUE(rig.Frame.Clipped);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::None);
  rig.Logic->ImageViewMouseUp(TMouseButton::Left, 400, 900);
  EXPECT_FALSE(rig.Logic->MagnifierOn);
  EXPECT_FALSE(rig.Frame.Magnifier);
  EXPECT_FALSE(rig.Frame.Clipped);
  EXPECT_EQ(rig.View.Cursor, TMouseCursor::Magnifier);
  EXPECT_EQ(rig.View.Mode, TViewMouseMode::None);  // until the next press decides
  // The panel stays parked while the magnifier is on.
  rig.Logic->ImageViewMouseDown(TMouseButton::Left, 300, 200);
  EXPECT_EQ(rig.Frame.Copies.size(), 1u);  // the copy is kept for the same image
  rig.Logic->ImageViewMouseUp(TMouseButton::Left, 300, 200);
  rig.Logic->BrowseNext();
  rig.Logic->ImageViewMouseDown(TMouseButton::Left, 300, 200);
  EXPECT_EQ(rig.Frame.Copies.size(), 2u);  // a new image needs a new copy
}

TEST(Magnifier, TransparentPictureAtFactorOneGetsACopy) {
  TBrowserRig rig(2, 4000, 2000);
  rig.Catalogue.Images[1].Alpha = true;
  rig.Logic->BrowseNext();
  rig.Logic->ImageViewMouseDown(TMouseButton::Left, 300, 200);
  EXPECT_EQ(rig.Frame.Copies, std::vector<double>{1});
}

}  // namespace
}  // namespace qv
