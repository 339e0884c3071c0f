/*
 * Turns window, strip, key, wheel and mouse events into changes of one viewport, then passes the
 * result to the view. A browsing step goes out to the frame as a thumbnail selection and comes
 * back through ListViewChange, which takes the picture, sets its opening zoom and lists the
 * neighbours to decode. Zooming and scrolling change FViewport first; ShowViewport then compares
 * it with what the view was last told, sends a difference and asks for the whole picture if the
 * zoom needs it. Two timers share TickCount and the strip's position: one counts half seconds, the
 * other slides the strip away. Port calls that come in pairs enclose guarded steps, so a failure
 * inside still reaches the release.
 */
#include "browser/full_screen_logic.h"

#include <algorithm>
#include <cmath>

#include "base/failure_guard.h"
#include "browser/info_texts.h"
#include "browser/magnifier_geometry.h"
#include "browser/strip_rules.h"
#include "browser/zoom_rules.h"

namespace qv {

namespace {
constexpr int kTopTimerMs = 20;
constexpr int kRegularTimerMs = 500;
// At 15 pixels every 20 ms a strip starting at 0 counts as gone after 13 steps (-195, past its
// height of 193), about a quarter of a second.
constexpr int kStripStep = 15;
constexpr int kTopEdgeRows = 3;
constexpr int kRightEdgeZone = 5;
constexpr int kScrollKeyStep = 60;
constexpr int kScrollPageStep = 500;
constexpr int kScrollWheelStep = 100;
// Larger than a real scroll range; the viewport's clamp turns it into the lowest position.
constexpr int kScrollBottom = 1000000;

}  // namespace

TFullScreenLogic::TFullScreenLogic(TBrowserView& view, TBrowserFrame& frame,
                                   TBrowserCatalogue& catalogue, TBrowserOptions options,
                                   const TTimerFactory& timers)
    : FView(view), FFrame(frame), FCatalogue(catalogue), FOptions(options) {
  // The zoom is always set: the browser's view never fits by itself.
  FViewport.SetFitMode(false);
  // Both timers start with interval 0. FormShow starts the regular one, and a mouse move away from
  // the top edge starts the strip's.
  FTopTimer = timers();
  FRegularTimer = timers();
  FTopTimer->SetInterval(0);
  FRegularTimer->SetInterval(0);
  FTopTimer->OnTimer = [this] { SwallowFailures([this] { TopTimerTimer(); }); };
  FRegularTimer->OnTimer = [this] { SwallowFailures([this] { RegularTimerTimer(); }); };
}

// The timer handlers capture this, so they are cleared before the members they use are destroyed.
TFullScreenLogic::~TFullScreenLogic() {
  FTopTimer->OnTimer = nullptr;
  FRegularTimer->OnTimer = nullptr;
}

// ---------------------------------------------------------------- window

void TFullScreenLogic::WindowResized(int width, int height) {
  FWindowWidth = width;
  // Centres the panel: a height of 1080 gives (1080 - 442) / 2 = 319. A window lower than the
  // panel gives a negative top, so the panel is cut equally above and below.
  FInfoPanelTop = int(std::lround((height - kInfoPanelHeight) / 2.0));
  SwallowFailures([&] {
    FFrame.MoveInfoPanel(FInfoPanelLeft, FInfoPanelTop);
    FFrame.SetStripTop(FStripTop);
  });
}

void TFullScreenLogic::ViewResized(int widthPx, int heightPx, double pixelRatio) {
  // The ratio multiplies mouse positions before they are looked up in the picture, so NaN,
  // infinity, zero and negative values are replaced by 1.
  FPixelRatio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
  SwallowFailures([&] {
    FViewport.SetView(widthPx, heightPx);
    ShowViewport();
  });
}

void TFullScreenLogic::FormShow() {
  SwallowFailures([&] { FView.SetMouseMode(FMouseMode); });
  // The selection makes the strip call ListViewChange(0), and that call shows the picture and
  // writes the status line. An empty strip makes no such call, hence the direct update.
  if (FFrame.ThumbnailCount() > 0)
    SelectThumbnail(0, true);
  else
    UpdateStatusLine();  // an empty show: "0 个文件", and the view stays blank
  FRegularTimer->SetEnabled(true);
  FRegularTimer->SetInterval(kRegularTimerMs);
}

bool TFullScreenLogic::FormKeyDown(TKey key, TModifiers modifiers) {
  // Wheel turns share the key table, so they are turned away here and cannot close the window as a
  // key. An unbound key yields an empty result, which differs from Close and returns false too.
  if (key == TKey::WheelAway || key == TKey::WheelTowards) return false;
  const auto command = FindBinding(BrowserKeyTable(), key, modifiers);
  if (command != TBrowserCommand::Close) return false;
  FFrame.Close();
  return true;
}

// ---------------------------------------------------------------- strip

void TFullScreenLogic::ListViewChange(int index) {
  // Focusing the item already shown refreshes just the status line. For a new one, CurIndex
  // changes before the catalogue is asked, because the zoom, level and preload steps below all
  // read it.
  FFrame.BeginBusy();
  if (index != CurIndex) {
    const int previous = CurIndex;
    CurIndex = index;
    // Held so that the new picture and its zoom appear in one repaint, not first at the old
    // picture's zoom.
    FView.LockPainting();
    SwallowFailures([&] {
      // The order matters: the viewport needs the new size before a fit can be computed, and the
      // preload list needs the final zoom to decide whether the next picture is wanted whole.
      TakePicture(FCatalogue.ShowPosition(CurIndex, TBrowserLevel::Fitted));
      MagnifiedCopyValid = false;
      ApplyOpenZoom();
      // The view draws the opening zoom; the whole picture is asked for when it needs it.
      ShowViewport(true);
      if (InfoPanelShown())
        FillInfoPanel();
      else
        InfoDirty = true;
      // The neighbours in the direction of travel decode while this one is looked at.
      FCatalogue.Preload(PreloadWishes(previous));
    });
    FView.UnlockPainting();
  }
  SwallowFailures([&] { UpdateStatusLine(); });
  FFrame.EndBusy();
}

void TFullScreenLogic::TakePicture(const TShownPicture& shown) {
  FShown = shown;
  // Allows AskLevel one new request; without this reset a later picture would stay at its fitted
  // copy.
  FWholeAsked = false;
  FViewport.SetPicture(shown.Width, shown.Height);
}

void TFullScreenLogic::ApplyOpenZoom() {
  // 0 opens at 100 % from the top left corner, 5 keeps the zoom of the picture before, and other
  // values go to the fit that FitZoom computes for them.
  switch (FOptions.BestFitWhenOpen) {
    case 0:
      FViewport.SetZoomScroll(100, {0, 0});
      break;
    case 5:
      break;
    default: {
      const double f = FitZoom();
      if (FViewport.Zoom() != f) ZoomViewportAboutCentre(f);
    }
  }
}

std::vector<TPositionWish> TFullScreenLogic::PreloadWishes(int previous) const {
  const std::vector<int> positions = PreloadPositions(previous, CurIndex, FCatalogue.ImageCount());
  // Zoomed in beyond the fitted copy, the next picture will be wanted whole too.
  const bool whole = WishedLevel() == TBrowserLevel::Whole;
  std::vector<TPositionWish> wishes;
  // Positions keep their order of likelihood. If they are 6, 7, 5 and the present zoom needs the
  // whole picture, the wishes are 6 fitted, 6 whole, 7 fitted, 5 fitted.
  for (size_t i = 0; i < positions.size(); ++i) {
    wishes.push_back({positions[i], TBrowserLevel::Fitted});
    if (i == 0 && whole) wishes.push_back({positions[i], TBrowserLevel::Whole});
  }
  return wishes;
}

void TFullScreenLogic::PictureArrived(const TShownPicture& shown) {
  if (CurIndex < 0) return;
  FView.LockPainting();
  SwallowFailures([&] {
    // Compared before TakePicture overwrites FShown. With an equal size the zoom and scroll the
    // user has set meanwhile are kept.
    const bool sizeChanged = shown.Width != FShown.Width || shown.Height != FShown.Height;
    TakePicture(shown);
    MagnifiedCopyValid = false;
    if (sizeChanged) ApplyOpenZoom();
    // Forced, because the zoom and scroll may equal those last told although the pixels behind
    // them are new.
    ShowViewport(true);
    if (InfoPanelShown())
      FillInfoPanel();
    else
      InfoDirty = true;
  });
  FView.UnlockPainting();
  SwallowFailures([&] { UpdateStatusLine(); });
}

void TFullScreenLogic::UpdateStatusLine() {
  FFrame.SetStatusLine(
      StatusLineText(FCatalogue.ImageCount(), TotalSize, FCatalogue.CurFileName(), CurIndex));
}

void TFullScreenLogic::SelectThumbnail(int index, bool select) {
  // CurIndex is not touched here; it follows when the strip reports the focus through
  // ListViewChange.
  if (index >= 0 && index < FFrame.ThumbnailCount()) FFrame.SelectThumbnail(index, select);
}

void TFullScreenLogic::BrowseFirst() {
  if (CurIndex > 0) SelectThumbnail(0, true);
}

void TFullScreenLogic::BrowseLast() {
  const int n = FFrame.ThumbnailCount();
  // Also works before anything is selected: -1 is below n - 1 as soon as there is one thumbnail,
  // and with none the test is -1 < -1. BrowseNext, in contrast, needs a current picture.
  if (CurIndex < n - 1) SelectThumbnail(n - 1, true);
}

void TFullScreenLogic::BrowseNext() {
  if (CurIndex >= 0 && CurIndex < FFrame.ThumbnailCount() - 1) SelectThumbnail(CurIndex + 1, true);
}

void TFullScreenLogic::BrowsePrevious() {
  if (CurIndex > 0) SelectThumbnail(CurIndex - 1, true);
}

// ---------------------------------------------------------------- viewport

void TFullScreenLogic::ShowViewport(bool force) {
  const double zoom = FViewport.Zoom();
  const TViewPoint scroll = FViewport.Scroll();
  const bool changed = zoom != FToldZoom || scroll != FToldScroll;
  if (changed || force) {
    // Recorded before the call, so the next comparison starts from what the view is being told
    // now. Both branches below end in AskLevel.
    FToldZoom = zoom;
    FToldScroll = scroll;
    FView.SetZoomScroll(zoom, scroll);
  }
  if (changed)
    ViewMoved();
  else
    AskLevel();
}

void TFullScreenLogic::ViewMoved() {
  // A hidden cursor belongs to the magnifier; UpdateCursor would replace it with a visible one.
  if (Cursor() != TMouseCursor::None) UpdateCursor();
  AskLevel();
}

TBrowserLevel TFullScreenLogic::WishedLevel() const {
  if (CurIndex < 0 || FShown.StandIn) return TBrowserLevel::Fitted;
  // A 6000 pixel wide picture held as a 1920 pixel copy stays fitted while drawn 1800 wide, and is
  // wanted whole when drawn 2400 wide. Once the held width equals the picture's, nothing more can
  // be gained.
  const bool fewer =
      FShown.HeldWidth < FViewport.PictureWidth() && FViewport.ScaledWidth() > FShown.HeldWidth;
  return fewer ? TBrowserLevel::Whole : TBrowserLevel::Fitted;
}

void TFullScreenLogic::AskLevel() {
  if (FWholeAsked || WishedLevel() != TBrowserLevel::Whole) return;
  // Set before the call, so a failing request is not repeated at every scroll step. The returned
  // description is not taken over, since what is held stays the same until the whole picture is
  // decoded.
  FWholeAsked = true;
  FCatalogue.ShowPosition(CurIndex, TBrowserLevel::Whole);
}

void TFullScreenLogic::ImageViewViewChange(double zoom, TViewPoint scroll) {
  SwallowFailures([&] {
    FViewport.SetZoomScroll(zoom, scroll);
    // The view shows what it reported; should the viewport's clamp differ, the view is
    // told the viewport's.
    FToldZoom = zoom;
    FToldScroll = scroll;
    // A report the viewport accepts unchanged is not echoed to the view; only the cursor and the
    // level follow.
    if (FViewport.Zoom() != zoom || FViewport.Scroll() != scroll)
      ShowViewport();
    else
      ViewMoved();
  });
}

void TFullScreenLogic::SetMouseMode(TViewMouseMode mode) {
  FMouseMode = mode;
  // A drag exists in pan mode alone. Without this, Cursor() would go on answering with the closed
  // hand.
  if (mode != TViewMouseMode::Pan) FDragging = false;
  FView.SetMouseMode(mode);
}

// ---------------------------------------------------------------- zoom

double TFullScreenLogic::FitZoom() const {
  return SwallowFailuresOr(100.0, "FitZoom", [&] {
    return qv::FitZoom(FViewport.PictureWidth(), FViewport.PictureHeight(), FViewport.ViewWidth(),
                       FViewport.ViewHeight(), FOptions.BestFitWhenOpen);
  });
}

double TFullScreenLogic::WholeImageZoom() const {
  // The fallback of 0 makes WholeVisible answer no at ordinary zooms, so a failed calculation
  // leads to scrolling and panning.
  return SwallowFailuresOr(0.0, "WholeImageZoom", [&] {
    return qv::WholeImageZoom(FViewport.PictureWidth(), FViewport.PictureHeight(),
                              FViewport.ViewWidth(), FViewport.ViewHeight());
  });
}

bool TFullScreenLogic::WholeVisible(double tolerance) const {
  // If the whole picture fits at 37.5 %, a zoom of 37.5 passes and 50 does not. The tolerance lets
  // a zoom slightly above the limit pass.
  return WholeImageZoom() + tolerance >= FViewport.Zoom();
}

bool TFullScreenLogic::HoldsPicture() const {
  // The blank picture is 1 x 1 and fails both tests; a picture one pixel wide but taller still
  // counts.
  return FViewport.PictureWidth() >= 2 || FViewport.PictureHeight() >= 2;
}

void TFullScreenLogic::ZoomViewportAboutCentre(double percent) {
  // Changes the viewport alone; the caller has to follow with ShowViewport. The halves are whole
  // pixels, so a view 801 wide zooms about 400.
  FViewport.ZoomAt(percent,
                   {double(FViewport.ViewWidth() / 2), double(FViewport.ViewHeight() / 2)});
}

void TFullScreenLogic::ZoomAboutCentre(double percent) {
  ZoomViewportAboutCentre(percent);
  ShowViewport();
}

void TFullScreenLogic::ScrollTo(double x, double y) {
  // Callers may pass positions outside the picture; the viewport clamps them, and at an edge
  // ShowViewport then finds nothing new to tell.
  FViewport.SetScroll({x, y});
  ShowViewport();
}

void TFullScreenLogic::ZoomIn() {
  SwallowFailures([&] {
    const double z = FViewport.Zoom();
    const double next = ZoomInStop(z, FitZoom());
    // An unchanged stop means there is no further step in this direction.
    if (next != z) ZoomAboutCentre(next);
  });
}

void TFullScreenLogic::ZoomOut() {
  SwallowFailures([&] {
    const double z = FViewport.Zoom();
    const double next = ZoomOutStop(z, FitZoom());
    if (next != z) ZoomAboutCentre(next);
  });
}

void TFullScreenLogic::ZoomTo(double percent) {
  FView.LockPainting();
  SwallowFailures([&] { ZoomAboutCentre(percent); });
  FView.UnlockPainting();
}

void TFullScreenLogic::ZoomToFit() {
  SwallowFailures([&] {
    const double f = FitZoom();
    if (FViewport.Zoom() != f) ZoomAboutCentre(f);
  });
}

void TFullScreenLogic::UpdateCursor() {
  SwallowFailures([&] {
    // Without focus the cursor is left alone, and in select-zoom mode the cross stays.
    if (!FView.HasFocus()) return;
    if (FMouseMode != TViewMouseMode::Pan && FMouseMode != TViewMouseMode::None) return;
    using enum TMouseCursor;
    const TMouseCursor c = Cursor();
    // Any other cursor (the closed hand of a drag) is left alone.
    if (WholeVisible(kWholeZoomTolerance)) {
      if (c == Default || c == OpenHand || c == Zoom || c == OwnCross || c == HourGlass ||
          c == None)
        SetViewCursor(Magnifier);
    } else if (c == Default || c == Magnifier || c == Zoom || c == OwnCross || c == HourGlass ||
               c == None) {
      SetViewCursor(OpenHand);
    }
  });
}

void TFullScreenLogic::SetViewCursor(TMouseCursor cursor) {
  // Compares with the effective cursor. During a drag that is the closed hand, so even the stored
  // cursor is sent to the view again.
  if (Cursor() == cursor) return;
  FCursor = cursor;
  FView.SetCursor(cursor);
}

TMouseCursor TFullScreenLogic::Cursor() const {
  return FDragging ? TMouseCursor::ClosedHand : FCursor;
}

void TFullScreenLogic::ScrollBy(int dx, int dy) {
  ScrollTo(FViewport.Scroll().X + dx, FViewport.Scroll().Y + dy);
}

// ---------------------------------------------------------------- view events

void TFullScreenLogic::RunCommand(TBrowserCommand command, TKey key) {
  using enum TBrowserCommand;
  switch (command) {
    case Close:
      FFrame.Close();
      break;
    case SelectZoomMode:
      // A held Control key repeats its press; the repeats change nothing.
      if (FMouseMode != TViewMouseMode::SelectZoom) {
        SetMouseMode(TViewMouseMode::SelectZoom);
        SetViewCursor(TMouseCursor::OwnCross);
      }
      break;
    case FitOrNext:
      // These two settings prescribe no fit, so the command goes straight to the next picture.
      if (FOptions.BestFitWhenOpen == 0 || FOptions.BestFitWhenOpen == 5) {
        BrowseNext();
      } else {
        const double f = FitZoom();
        if (FViewport.Zoom() != f)
          ZoomAboutCentre(f);
        else
          BrowseNext();
      }
      break;
    case First:
      BrowseFirst();
      break;
    case Last:
      BrowseLast();
      break;
    case Next:
      BrowseNext();
      break;
    case Previous:
      BrowsePrevious();
      break;
    case NextOrScrollRight:
    case PreviousOrScrollLeft: {
      const int dir = command == PreviousOrScrollLeft ? -1 : 1;
      if (WholeVisible(0) || !HoldsPicture())
        dir < 0 ? BrowsePrevious() : BrowseNext();
      else
        ScrollBy(dir * kScrollKeyStep, 0);
      break;
    }
    case ScrollLeft:
      ScrollBy(-kScrollKeyStep, 0);
      break;
    case ScrollRight:
      ScrollBy(kScrollKeyStep, 0);
      break;
    case ZoomTo100OrScrollUp: {
      const double z = FViewport.Zoom();
      // The zoom at which the picture's height fills the view. With a view 1000 high and a picture
      // 2000 high it is 50: at 40 % the command jumps to 100 %, at 60 % it scrolls up. The lower
      // bound of 1 avoids a division by zero.
      const double t = std::min(
          kMaxZoom, 100.0 * FViewport.ViewHeight() / std::max(1, FViewport.PictureHeight()));
      if (t >= z && z < 100)
        ZoomAboutCentre(100);
      else
        ScrollBy(0, -kScrollKeyStep);
      break;
    }
    case ScrollDown:
      ScrollBy(0, kScrollKeyStep);
      break;
    case ScrollPageUp:
      ScrollBy(0, -kScrollPageStep);
      break;
    case ScrollPageDown:
      ScrollBy(0, kScrollPageStep);
      break;
    case ScrollTop:
      ScrollTo(FViewport.Scroll().X, 0);
      break;
    case ScrollBottom:
      ScrollTo(FViewport.Scroll().X, kScrollBottom);
      break;
    case ZoomIn:
      // The using enum above makes the plain name mean the enumerator, so the method needs this->.
      this->ZoomIn();
      break;
    case ZoomOut:
      this->ZoomOut();
      break;
    case ZoomTo100:
      ZoomTo(100);
      break;
    case ZoomToDigit:
      // Zero and keys that are not digits are ignored; 3 gives 300 %.
      if (DigitOf(key) > 0) ZoomTo(100.0 * DigitOf(key));
      break;
    case ZoomToFit:
      this->ZoomToFit();
      break;
    case WheelScrollUp:
      ScrollBy(0, -kScrollWheelStep);
      break;
    case WheelScrollDown:
      ScrollBy(0, kScrollWheelStep);
      break;
    case WheelAway:
    case WheelTowards: {
      const bool towards = command == WheelTowards;
      switch (FOptions.MouseWheelFunction) {
        case 0:
          towards ? BrowseNext() : BrowsePrevious();
          break;
        case 1:
          towards ? this->ZoomOut() : this->ZoomIn();
          break;
        default:
          ScrollBy(0, towards ? kScrollWheelStep : -kScrollWheelStep);
      }
      break;
    }
  }
}

void TFullScreenLogic::ImageViewKeyDown(TKey key, TModifiers modifiers) {
  if (key == TKey::WheelAway || key == TKey::WheelTowards) return;  // not keys
  SwallowFailures([&] {
    const auto command = FindBinding(BrowserKeyTable(), key, modifiers);
    // Escape and Enter close the window before the view sees them (FormKeyDown).
    if (command && *command != TBrowserCommand::Close) RunCommand(*command, key);
  });
}

void TFullScreenLogic::ImageViewKeyUp(TKey key, TModifiers) {
  if (key != TKey::Control) return;
  SwallowFailures([&] {
    SetMouseMode(TViewMouseMode::Pan);
    // Set directly, so the cross goes even when the view has no focus, where UpdateCursor would do
    // nothing.
    SetViewCursor(WholeVisible(0) ? TMouseCursor::Magnifier : TMouseCursor::OpenHand);
  });
}

void TFullScreenLogic::ImageViewMouseWheel(bool down, TModifiers modifiers) {
  SwallowFailures([&] {
    const TKey turn = down ? TKey::WheelTowards : TKey::WheelAway;
    if (const auto command = FindBinding(BrowserKeyTable(), turn, modifiers))
      RunCommand(*command, turn);
  });
}

void TFullScreenLogic::ImageViewMouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::Left) return;
  SwallowFailures([&] {
    // In select-zoom mode the view drags its rectangle itself; outside it there is no
    // rectangle a press could fall in.
    if (FMouseMode != TViewMouseMode::Pan && FMouseMode != TViewMouseMode::None) return;
    // A small picture enlarged to 300 % may be wholly visible, yet a press drags it and does not
    // magnify.
    if (FViewport.Zoom() <= 200 && WholeVisible(kWholeZoomTolerance)) {
      StartMagnifier(x, y);
    } else {
      // The mode may still be None from an earlier magnifier, which leaves it so when it ends.
      SetMouseMode(TViewMouseMode::Pan);
      FDragging = true;  // the view drags the picture from this press
    }
  });
}

void TFullScreenLogic::ImageViewMouseMove(int x, int y, bool buttons, TModifiers modifiers) {
  // A move without buttons ends the drag even if its release was not reported here.
  if (!buttons) FDragging = false;
  SwallowFailures([&] {
    // Comes before UpdateCursor, which needs the focus.
    if (!FView.HasFocus()) FView.SetFocus();
  });
  const bool idle = !buttons && modifiers == 0;
  if (idle) UpdateCursor();
  SwallowFailures([&] {
    if (idle) {
      // The strip comes back at the top edge and is sent away once the pointer leaves.
      if (y < kTopEdgeRows) {
        SetStripTop(0);
        // Stops a retreat under way, so the timer does not pull the strip up again at once.
        FTopTimer->SetInterval(0);
        FFrame.RevealStrip();
      } else if (StripShown()) {
        FTopTimer->SetEnabled(true);
        FTopTimer->SetInterval(kTopTimerMs);
      }
      // The information panel comes in at the right edge, within its own height.
      if (!MagnifierOn) {
        const int w = FWindowWidth;
        const int top = FInfoPanelTop;
        // In a 1920 x 1080 window the zone is x from 1916 and y from 319 to 761, and the panel
        // then stands at 1620.
        if (x > w - kRightEdgeZone && y >= top && y <= top + kInfoPanelHeight) {
          if (StripShown()) PutStripAway();
          if (InfoDirty) FillInfoPanel();
          SetInfoPanelLeft(w - kInfoPanelWidth);
        } else if (InfoPanelShown()) {
          SetInfoPanelLeft(kInfoPanelParked);
        }
      }
    }
    if (MagnifierOn && FMouseMode == TViewMouseMode::None) {
      MagnifierX = x;
      MagnifierY = y;
      FFrame.RepaintMagnifier();
      // Mouse positions are view pixels while the viewport measures screen pixels, hence the
      // ratio.
      const TViewPoint p = FViewport.ScreenToPicture({x * FPixelRatio, y * FPixelRatio});
      if (p.X >= 0 && p.Y >= 0 && p.X <= FViewport.PictureWidth() &&
          p.Y <= FViewport.PictureHeight()) {
        if (!FMagnifierShown) {
          ShowMagnifier(true);
          FFrame.ClipCursorToImage(true);
        }
        SetViewCursor(TMouseCursor::None);
      } else {
        // MagnifierOn stays set, so the lens returns when the pointer comes back over the picture
        // during the same press.
        ShowMagnifier(false);
        FFrame.ClipCursorToImage(false);
        SetViewCursor(TMouseCursor::Default);
      }
    }
  });
}

void TFullScreenLogic::ImageViewMouseUp(TMouseButton button, int, int) {
  if (button == TMouseButton::Right || button == TMouseButton::Middle) {
    FFrame.Close();
    return;
  }
  FDragging = false;
  SwallowFailures([&] { EndMagnifier(); });
}

void TFullScreenLogic::ImageViewDblClick() {
  FFrame.Close();
}

// ---------------------------------------------------------------- panels

bool TFullScreenLogic::StripShown() const {
  return FStripTop > -kTopPanelHeight;
}

bool TFullScreenLogic::InfoPanelShown() const {
  // Needs the width from WindowResized: at width 0 the shown position would be -300, the same as
  // the parked one.
  return FInfoPanelLeft == FWindowWidth - kInfoPanelWidth;
}

void TFullScreenLogic::SetStripTop(int top) {
  FStripTop = top;
  FFrame.SetStripTop(top);
}

void TFullScreenLogic::SetInfoPanelLeft(int left) {
  FInfoPanelLeft = left;
  FFrame.MoveInfoPanel(left, FInfoPanelTop);
}

void TFullScreenLogic::ShowMagnifier(bool on) {
  FMagnifierShown = on;
  FFrame.ShowMagnifier(on);
}

void TFullScreenLogic::PutStripAway() {
  // Ten pixels beyond the strip's height, so StripShown is false at once and the timer has nothing
  // left to slide.
  SetStripTop(-kTopPanelHeight - 10);
}

void TFullScreenLogic::RegularTimerTimer() {
  // Counting stops at 100; the count is needed just to keep the strip in place until two ticks,
  // about a second, have passed. The next line stops the fast timer once the strip is gone.
  if (TickCount < 100) ++TickCount;
  if (!StripShown() && FTopTimer->Enabled() && FTopTimer->Interval() > 0) FTopTimer->SetInterval(0);
}

void TFullScreenLogic::TopTimerTimer() {
  if (FFrame.MouseInStrip()) {
    // A pointer on the strip brings it back fully, even halfway through its slide.
    SetStripTop(0);
  } else if (TickCount >= 2 && StripShown()) {
    SetStripTop(FStripTop - kStripStep);
  }
}

void TFullScreenLogic::FillInfoPanel() {
  // Cleared before the attempt, so a failed fill is not tried again until another picture marks
  // the panel dirty.
  InfoDirty = false;
  SwallowFailures([&] { FFrame.FillInfoPanel(); });
}

// ---------------------------------------------------------------- magnifier

double TFullScreenLogic::MagnifierFactor() const {
  return qv::MagnifierFactor(FViewport.PictureWidth(), FViewport.PictureHeight(), FViewport.Zoom());
}

void TFullScreenLogic::BuildMagnifiedCopy(bool force) {
  if (!force && MagnifiedCopyValid) return;
  const double f = MagnifierFactor();
  if (!MagnifierNeedsCopy(f, FShown.Alpha)) {
    // Needing no copy counts as having a valid one, which spares the question at the next press.
    MagnifiedCopyValid = true;
    return;
  }
  FFrame.BeginBusy();
  bool ok = false;
  SwallowFailures([&] { ok = FFrame.MakeMagnifiedCopy(f); });
  FFrame.EndBusy();
  // After a failure the flag stays false and the next press tries again.
  if (ok) MagnifiedCopyValid = true;
}

void TFullScreenLogic::StartMagnifier(int x, int y) {
  if (StripShown()) PutStripAway();
  SetViewCursor(TMouseCursor::None);
  // Mode None is what lets mouse moves drive the lens. The copy is made before the lens is shown,
  // so its first painting can use it.
  SetMouseMode(TViewMouseMode::None);
  MagnifierOn = true;
  MagnifierX = x;
  MagnifierY = y;
  if (!MagnifiedCopyValid && MagnifierNeedsCopy(MagnifierFactor(), FShown.Alpha))
    BuildMagnifiedCopy(false);
  ShowMagnifier(true);
  FFrame.ClipCursorToImage(true);
}

void TFullScreenLogic::EndMagnifier() {
  if (!MagnifierOn) return;
  MagnifierOn = false;
  // If the pointer had left the picture, the lens is already hidden and the pointer released, so
  // nothing is left to undo.
  if (FMagnifierShown) {
    if (FMouseMode == TViewMouseMode::None) SetViewCursor(TMouseCursor::Magnifier);
    ShowMagnifier(false);
    FFrame.ClipCursorToImage(false);
  }
}

}  // namespace qv
