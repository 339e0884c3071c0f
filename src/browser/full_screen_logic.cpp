#include "browser/full_screen_logic.h"

#include <algorithm>

#include "app/swallow_failures.h"
#include "browser/info_texts.h"
#include "browser/magnifier_geometry.h"
#include "browser/strip_rules.h"
#include "browser/zoom_rules.h"

namespace qv {

namespace {
constexpr int kTopTimerMs = 20;
constexpr int kRegularTimerMs = 500;
constexpr int kStripStep = 15;
constexpr int kTopEdgeRows = 3;
constexpr int kRightEdgeZone = 5;
constexpr int kScrollKeyStep = 60;
constexpr int kScrollPageStep = 500;
constexpr int kScrollWheelStep = 100;
constexpr int kScrollBottom = 1000000;

}  // namespace

TFullScreenLogic::TFullScreenLogic(TBrowserView& view, TBrowserFrame& frame,
                                   TBrowserCatalogue& catalogue, TBrowserOptions options,
                                   const TTimerFactory& timers)
    : FView(view), FFrame(frame), FCatalogue(catalogue), FOptions(options) {
  FTopTimer = timers();
  FRegularTimer = timers();
  FTopTimer->SetInterval(0);
  FRegularTimer->SetInterval(0);
  FTopTimer->OnTimer = [this] { SwallowFailures([this] { TopTimerTimer(); }); };
  FRegularTimer->OnTimer = [this] { SwallowFailures([this] { RegularTimerTimer(); }); };
}

TFullScreenLogic::~TFullScreenLogic() {
  FTopTimer->OnTimer = nullptr;
  FRegularTimer->OnTimer = nullptr;
}

// ---------------------------------------------------------------- window

void TFullScreenLogic::FormShow() {
  if (FFrame.ThumbnailCount() > 0)
    SelectThumbnail(0, true);
  else
    UpdateStatusLine();  // an empty show: "0 个文件", and the view stays blank
  FRegularTimer->SetEnabled(true);
  FRegularTimer->SetInterval(kRegularTimerMs);
}

bool TFullScreenLogic::FormKeyDown(int key) {
  if (key != vk::kEscape && key != vk::kReturn) return false;
  FFrame.Close();
  return true;
}

// ---------------------------------------------------------------- strip

void TFullScreenLogic::ListViewChange(int index) {
  FFrame.BeginBusy();
  if (index != CurIndex) {
    const int previous = CurIndex;
    CurIndex = index;
    FView.LockPainting();
    SwallowFailures([&] {
      FCatalogue.LoadImage(CurIndex);
      MagnifiedCopyValid = false;
      switch (FOptions.BestFitWhenOpen) {
        case 0:
          if (FView.Zoom() != 100) FView.SetZoom(100);
          FView.SetScroll(0, 0);
          break;
        case 5:
          break;
        default: {
          const double f = FitZoom();
          if (FView.Zoom() != f) FView.SetZoom(f);
        }
      }
      if (InfoPanelShown())
        FillInfoPanel();
      else
        InfoDirty = true;
      // The neighbours in the direction of travel decode while this one is looked at.
      FCatalogue.Preload(PreloadPositions(previous, CurIndex, FCatalogue.ImageCount()));
    });
    FView.UnlockPainting();
  }
  SwallowFailures([&] { UpdateStatusLine(); });
  FFrame.EndBusy();
}

void TFullScreenLogic::UpdateStatusLine() {
  FFrame.SetStatusLine(
      StatusLineText(FCatalogue.ImageCount(), TotalSize, FCatalogue.CurFileName(), CurIndex));
}

void TFullScreenLogic::SelectThumbnail(int index, bool select) {
  if (index >= 0 && index < FFrame.ThumbnailCount()) FFrame.SelectThumbnail(index, select);
}

void TFullScreenLogic::BrowseFirst() {
  if (CurIndex > 0) SelectThumbnail(0, true);
}

void TFullScreenLogic::BrowseLast() {
  const int n = FFrame.ThumbnailCount();
  if (CurIndex < n - 1) SelectThumbnail(n - 1, true);
}

void TFullScreenLogic::BrowseNext() {
  if (CurIndex >= 0 && CurIndex < FFrame.ThumbnailCount() - 1) SelectThumbnail(CurIndex + 1, true);
}

void TFullScreenLogic::BrowsePrevious() {
  if (CurIndex > 0) SelectThumbnail(CurIndex - 1, true);
}

// ---------------------------------------------------------------- zoom

double TFullScreenLogic::FitZoom() const {
  try {
    return qv::FitZoom(FView.PictureWidth(), FView.PictureHeight(), FView.ClientWidth(),
                       FView.ClientHeight(), FOptions.BestFitWhenOpen);
  } catch (...) {
    return 100;
  }
}

double TFullScreenLogic::WholeImageZoom() const {
  try {
    return qv::WholeImageZoom(FView.PictureWidth(), FView.PictureHeight(), FView.ClientWidth(),
                              FView.ClientHeight());
  } catch (...) {
    return 0;
  }
}

bool TFullScreenLogic::WholeVisible(double tolerance) const {
  return WholeImageZoom() + tolerance >= FView.Zoom();
}

bool TFullScreenLogic::HoldsPicture() const {
  return FView.PictureWidth() >= 2 || FView.PictureHeight() >= 2;
}

void TFullScreenLogic::ZoomAboutCentre(double percent) {
  FView.ZoomAbout(percent, FView.ClientWidth() / 2, FView.ClientHeight() / 2);
}

void TFullScreenLogic::ZoomIn() {
  SwallowFailures([&] {
    const double z = FView.Zoom();
    const double next = ZoomInStop(z, FitZoom());
    if (next != z) ZoomAboutCentre(next);
  });
}

void TFullScreenLogic::ZoomOut() {
  SwallowFailures([&] {
    const double z = FView.Zoom();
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
    if (FView.Zoom() != f) FView.SetZoom(f);
  });
}

void TFullScreenLogic::UpdateCursor() {
  SwallowFailures([&] {
    if (!FView.HasFocus()) return;
    const TViewMouseMode mode = FView.MouseMode();
    if (mode != TViewMouseMode::Pan && mode != TViewMouseMode::None) return;
    using namespace cursors;
    const int c = FView.Cursor();
    // Any other cursor (the closed hand of a drag) is left alone.
    if (WholeVisible(kWholeZoomTolerance)) {
      if (c == kDefault || c == kOpenHand || c == kZoom || c == kCross || c == kHourGlass ||
          c == kNone)
        SetViewCursor(kMagnifier);
    } else if (c == kDefault || c == kMagnifier || c == kZoom || c == kCross || c == kHourGlass ||
               c == kNone) {
      SetViewCursor(kOpenHand);
    }
  });
}

void TFullScreenLogic::SetViewCursor(int cursor) {
  if (FView.Cursor() != cursor) FView.SetCursor(cursor);
}

void TFullScreenLogic::ScrollBy(int dx, int dy) {
  FView.SetScroll(FView.ScrollX() + dx, FView.ScrollY() + dy);
}

// ---------------------------------------------------------------- view events

void TFullScreenLogic::ImageViewKeyDown(int key, TShiftState s) {
  SwallowFailures([&] {
    const bool ctrlOrShift = s.OnlyCtrl() || s.OnlyShift();
    switch (key) {
      case vk::kControl:
        if (FView.MouseMode() != TViewMouseMode::SelectZoom) {
          FView.SetMouseMode(TViewMouseMode::SelectZoom);
          SetViewCursor(cursors::kCross);
        }
        break;
      case vk::kSpace:
        if (FOptions.BestFitWhenOpen == 0 || FOptions.BestFitWhenOpen == 5) {
          BrowseNext();
        } else {
          const double f = FitZoom();
          if (FView.Zoom() != f)
            FView.SetZoom(f);
          else
            BrowseNext();
        }
        break;
      case vk::kHome:
        if (ctrlOrShift)
          FView.SetScroll(FView.ScrollX(), 0);
        else
          BrowseFirst();
        break;
      case vk::kEnd:
        if (ctrlOrShift)
          FView.SetScroll(FView.ScrollX(), kScrollBottom);
        else
          BrowseLast();
        break;
      case vk::kOemPlus:
      case vk::kAdd:
        ZoomIn();
        break;
      case vk::kOemMinus:
      case vk::kSubtract:
        ZoomOut();
        break;
      case vk::kA:
      case vk::kDivide:
      case vk::kOemSlash:
        if (s.None()) ZoomTo(100);
        break;
      case vk::kB:
      case vk::k0:
      case vk::kNumpad0:
        if (s.None()) ZoomToFit();
        break;
      case vk::kPageUp:
        if (ctrlOrShift)
          ScrollBy(0, -kScrollPageStep);
        else
          BrowsePrevious();
        break;
      case vk::kPageDown:
        if (ctrlOrShift)
          ScrollBy(0, kScrollPageStep);
        else
          BrowseNext();
        break;
      case vk::kLeft:
      case vk::kRight: {
        const int dir = key == vk::kLeft ? -1 : 1;
        if (!ctrlOrShift && (WholeVisible(0) || !HoldsPicture() || s.OnlyAlt())) {
          if (dir < 0)
            BrowsePrevious();
          else
            BrowseNext();
        } else {
          ScrollBy(dir * kScrollKeyStep, 0);
        }
        break;
      }
      case vk::kUp:
        if (s.OnlyShift()) {
          ZoomIn();
        } else {
          const double z = FView.Zoom();
          const double t =
              std::min(kMaxZoom, 100.0 * FView.ClientHeight() / std::max(1, FView.PictureHeight()));
          if (t >= z && z < 100)
            ZoomAboutCentre(100);
          else
            ScrollBy(0, -kScrollKeyStep);
        }
        break;
      case vk::kDown:
        if (s.OnlyShift())
          ZoomOut();
        else
          ScrollBy(0, kScrollKeyStep);
        break;
      default:
        if (s.None() &&
            ((key > vk::k0 && key <= vk::k9) || (key > vk::kNumpad0 && key <= vk::kNumpad9)))
          ZoomTo(100.0 * (key > vk::k9 ? key - vk::kNumpad0 : key - vk::k0));
    }
  });
}

void TFullScreenLogic::ImageViewKeyUp(int key, TShiftState) {
  if (key != vk::kControl) return;
  SwallowFailures([&] {
    FView.SetMouseMode(TViewMouseMode::Pan);
    SetViewCursor(WholeVisible(0) ? cursors::kMagnifier : cursors::kOpenHand);
  });
}

void TFullScreenLogic::ImageViewMouseWheel(bool down, TShiftState s) {
  SwallowFailures([&] {
    enum { Browse, Scroll, Zoom } what;
    if (s.Shift)
      what = Browse;
    else if (s.Alt)
      what = Scroll;
    else if (s.Ctrl)
      what = Zoom;
    else
      what = FOptions.MouseWheelFunction == 0   ? Browse
             : FOptions.MouseWheelFunction == 1 ? Zoom
                                                : Scroll;
    switch (what) {
      case Browse:
        down ? BrowseNext() : BrowsePrevious();
        break;
      case Scroll:
        ScrollBy(0, down ? kScrollWheelStep : -kScrollWheelStep);
        break;
      case Zoom:
        down ? ZoomOut() : ZoomIn();
        break;
    }
  });
}

void TFullScreenLogic::ImageViewMouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::Left) return;
  SwallowFailures([&] {
    const TViewMouseMode mode = FView.MouseMode();
    if (mode != TViewMouseMode::Pan && mode != TViewMouseMode::None) return;
    if (FView.Zoom() > 200)
      FView.SetMouseMode(TViewMouseMode::Pan);
    else if (WholeVisible(kWholeZoomTolerance) && !FView.SelectionContains(x, y))
      StartMagnifier(x, y);
    else
      FView.SetMouseMode(TViewMouseMode::Pan);
  });
}

void TFullScreenLogic::ImageViewMouseMove(int x, int y, bool buttons, TShiftState s) {
  SwallowFailures([&] {
    if (!FView.HasFocus()) FView.SetFocus();
  });
  const bool idle = !buttons && s.None();
  if (idle) UpdateCursor();
  SwallowFailures([&] {
    if (idle) {
      // The strip comes back at the top edge and is sent away once the pointer leaves.
      if (y < kTopEdgeRows) {
        FFrame.SetStripTop(0);
        FTopTimer->SetInterval(0);
        FFrame.RevealStrip();
      } else if (StripShown()) {
        FTopTimer->SetEnabled(true);
        FTopTimer->SetInterval(kTopTimerMs);
      }
      // The information panel comes in at the right edge, within its own height.
      if (!MagnifierOn) {
        const int w = FFrame.WindowWidth();
        const int top = FFrame.InfoPanelTop();
        if (x > w - kRightEdgeZone && y >= top && y <= top + kInfoPanelHeight) {
          if (StripShown()) PutStripAway();
          if (InfoDirty) FillInfoPanel();
          FFrame.SetInfoPanelLeft(w - kInfoPanelWidth);
        } else if (InfoPanelShown()) {
          FFrame.SetInfoPanelLeft(kInfoPanelParked);
        }
      }
    }
    if (MagnifierOn && FView.MouseMode() == TViewMouseMode::None) {
      MagnifierX = x;
      MagnifierY = y;
      FFrame.RepaintMagnifier();
      double px = -1, py = -1;
      FView.ScreenToPicture(x, y, px, py);
      if (px >= 0 && py >= 0 && px <= FView.PictureWidth() && py <= FView.PictureHeight()) {
        if (!FFrame.MagnifierShown()) {
          FFrame.ShowMagnifier(true);
          FFrame.ClipCursorToImage(true);
        }
        SetViewCursor(cursors::kNone);
      } else {
        FFrame.ShowMagnifier(false);
        FFrame.ClipCursorToImage(false);
        SetViewCursor(cursors::kDefault);
      }
    }
  });
}

void TFullScreenLogic::ImageViewMouseUp(TMouseButton button, int, int) {
  if (button == TMouseButton::Right || button == TMouseButton::Middle) {
    FFrame.Close();
    return;
  }
  SwallowFailures([&] { EndMagnifier(); });
}

void TFullScreenLogic::ImageViewDblClick() {
  FFrame.Close();
}

void TFullScreenLogic::ImageViewViewChange() {
  if (FView.Cursor() != cursors::kNone) UpdateCursor();
}

// ---------------------------------------------------------------- panels

bool TFullScreenLogic::StripShown() const {
  return FFrame.StripTop() > -kTopPanelHeight;
}

bool TFullScreenLogic::InfoPanelShown() const {
  return FFrame.InfoPanelLeft() == FFrame.WindowWidth() - kInfoPanelWidth;
}

void TFullScreenLogic::PutStripAway() {
  FFrame.SetStripTop(-kTopPanelHeight - 10);
}

void TFullScreenLogic::RegularTimerTimer() {
  if (TickCount < 100) ++TickCount;
  if (!StripShown() && FTopTimer->Enabled() && FTopTimer->Interval() > 0) FTopTimer->SetInterval(0);
}

void TFullScreenLogic::TopTimerTimer() {
  if (FFrame.MouseInStrip()) {
    FFrame.SetStripTop(0);
  } else if (TickCount >= 2 && StripShown()) {
    FFrame.SetStripTop(FFrame.StripTop() - kStripStep);
  }
}

void TFullScreenLogic::FillInfoPanel() {
  InfoDirty = false;
  SwallowFailures([&] { FFrame.FillInfoPanel(); });
}

// ---------------------------------------------------------------- magnifier

double TFullScreenLogic::MagnifierFactor() const {
  return qv::MagnifierFactor(FView.PictureWidth(), FView.PictureHeight(), FView.Zoom());
}

void TFullScreenLogic::BuildMagnifiedCopy(bool force) {
  if (!force && MagnifiedCopyValid) return;
  const double f = MagnifierFactor();
  if (!MagnifierNeedsCopy(f, FView.HasAlpha())) {
    MagnifiedCopyValid = true;
    return;
  }
  FFrame.BeginBusy();
  bool ok = false;
  SwallowFailures([&] { ok = FFrame.MakeMagnifiedCopy(f); });
  FFrame.EndBusy();
  if (ok) MagnifiedCopyValid = true;
}

void TFullScreenLogic::StartMagnifier(int x, int y) {
  if (StripShown()) PutStripAway();
  SetViewCursor(cursors::kNone);
  FView.SetMouseMode(TViewMouseMode::None);
  MagnifierOn = true;
  MagnifierX = x;
  MagnifierY = y;
  if (!MagnifiedCopyValid && MagnifierNeedsCopy(MagnifierFactor(), FView.HasAlpha()))
    BuildMagnifiedCopy(false);
  FFrame.ShowMagnifier(true);
  FFrame.ClipCursorToImage(true);
}

void TFullScreenLogic::EndMagnifier() {
  if (!MagnifierOn) return;
  MagnifierOn = false;
  if (FFrame.MagnifierShown()) {
    if (FView.MouseMode() == TViewMouseMode::None) SetViewCursor(cursors::kMagnifier);
    FFrame.ShowMagnifier(false);
    FFrame.ClipCursorToImage(false);
  }
}

}  // namespace qv
