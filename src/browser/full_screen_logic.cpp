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

void TFullScreenLogic::WindowResized(int width, int height) {
  FWindowWidth = width;
  FInfoPanelTop = int(std::lround((height - kInfoPanelHeight) / 2.0));
  SwallowFailures([&] {
    FFrame.MoveInfoPanel(FInfoPanelLeft, FInfoPanelTop);
    FFrame.SetStripTop(FStripTop);
  });
}

void TFullScreenLogic::FormShow() {
  if (FFrame.ThumbnailCount() > 0)
    SelectThumbnail(0, true);
  else
    UpdateStatusLine();  // an empty show: "0 个文件", and the view stays blank
  FRegularTimer->SetEnabled(true);
  FRegularTimer->SetInterval(kRegularTimerMs);
}

bool TFullScreenLogic::FormKeyDown(TKey key, TModifiers modifiers) {
  if (key == TKey::WheelAway || key == TKey::WheelTowards) return false;
  const auto command = FindBinding(BrowserKeyTable(), key, modifiers);
  if (command != TBrowserCommand::Close) return false;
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
      ApplyOpenZoom();
      FView.ZoomSettled();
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

void TFullScreenLogic::ApplyOpenZoom() {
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
}

void TFullScreenLogic::PictureArrived(bool sizeChanged) {
  if (CurIndex < 0) return;
  FView.LockPainting();
  SwallowFailures([&] {
    MagnifiedCopyValid = false;
    if (sizeChanged) ApplyOpenZoom();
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
  return SwallowFailuresOr(100.0, "FitZoom", [&] {
    return qv::FitZoom(FView.PictureWidth(), FView.PictureHeight(), FView.ClientWidth(),
                       FView.ClientHeight(), FOptions.BestFitWhenOpen);
  });
}

double TFullScreenLogic::WholeImageZoom() const {
  return SwallowFailuresOr(0.0, "WholeImageZoom", [&] {
    return qv::WholeImageZoom(FView.PictureWidth(), FView.PictureHeight(), FView.ClientWidth(),
                              FView.ClientHeight());
  });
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
    using enum TMouseCursor;
    const TMouseCursor c = FView.Cursor();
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
  if (FView.Cursor() != cursor) FView.SetCursor(cursor);
}

void TFullScreenLogic::ScrollBy(int dx, int dy) {
  FView.SetScroll(FView.ScrollX() + dx, FView.ScrollY() + dy);
}

// ---------------------------------------------------------------- view events

void TFullScreenLogic::RunCommand(TBrowserCommand command, TKey key) {
  using enum TBrowserCommand;
  switch (command) {
    case Close:
      FFrame.Close();
      break;
    case SelectZoomMode:
      if (FView.MouseMode() != TViewMouseMode::SelectZoom) {
        FView.SetMouseMode(TViewMouseMode::SelectZoom);
        SetViewCursor(TMouseCursor::OwnCross);
      }
      break;
    case FitOrNext:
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
      const double z = FView.Zoom();
      const double t =
          std::min(kMaxZoom, 100.0 * FView.ClientHeight() / std::max(1, FView.PictureHeight()));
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
      FView.SetScroll(FView.ScrollX(), 0);
      break;
    case ScrollBottom:
      FView.SetScroll(FView.ScrollX(), kScrollBottom);
      break;
    case ZoomIn:
      this->ZoomIn();
      break;
    case ZoomOut:
      this->ZoomOut();
      break;
    case ZoomTo100:
      ZoomTo(100);
      break;
    case ZoomToDigit:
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
    FView.SetMouseMode(TViewMouseMode::Pan);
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

void TFullScreenLogic::ImageViewMouseMove(int x, int y, bool buttons, TModifiers modifiers) {
  SwallowFailures([&] {
    if (!FView.HasFocus()) FView.SetFocus();
  });
  const bool idle = !buttons && modifiers == 0;
  if (idle) UpdateCursor();
  SwallowFailures([&] {
    if (idle) {
      // The strip comes back at the top edge and is sent away once the pointer leaves.
      if (y < kTopEdgeRows) {
        SetStripTop(0);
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
        if (x > w - kRightEdgeZone && y >= top && y <= top + kInfoPanelHeight) {
          if (StripShown()) PutStripAway();
          if (InfoDirty) FillInfoPanel();
          SetInfoPanelLeft(w - kInfoPanelWidth);
        } else if (InfoPanelShown()) {
          SetInfoPanelLeft(kInfoPanelParked);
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
        if (!FMagnifierShown) {
          ShowMagnifier(true);
          FFrame.ClipCursorToImage(true);
        }
        SetViewCursor(TMouseCursor::None);
      } else {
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
  SwallowFailures([&] { EndMagnifier(); });
}

void TFullScreenLogic::ImageViewDblClick() {
  FFrame.Close();
}

void TFullScreenLogic::ImageViewViewChange() {
  if (FView.Cursor() != TMouseCursor::None) UpdateCursor();
}

// ---------------------------------------------------------------- panels

bool TFullScreenLogic::StripShown() const {
  return FStripTop > -kTopPanelHeight;
}

bool TFullScreenLogic::InfoPanelShown() const {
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
  SetStripTop(-kTopPanelHeight - 10);
}

void TFullScreenLogic::RegularTimerTimer() {
  if (TickCount < 100) ++TickCount;
  if (!StripShown() && FTopTimer->Enabled() && FTopTimer->Interval() > 0) FTopTimer->SetInterval(0);
}

void TFullScreenLogic::TopTimerTimer() {
  if (FFrame.MouseInStrip()) {
    SetStripTop(0);
  } else if (TickCount >= 2 && StripShown()) {
    SetStripTop(FStripTop - kStripStep);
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
  SetViewCursor(TMouseCursor::None);
  FView.SetMouseMode(TViewMouseMode::None);
  MagnifierOn = true;
  MagnifierX = x;
  MagnifierY = y;
  if (!MagnifiedCopyValid && MagnifierNeedsCopy(MagnifierFactor(), FView.HasAlpha()))
    BuildMagnifiedCopy(false);
  ShowMagnifier(true);
  FFrame.ClipCursorToImage(true);
}

void TFullScreenLogic::EndMagnifier() {
  if (!MagnifierOn) return;
  MagnifierOn = false;
  if (FMagnifierShown) {
    if (FView.MouseMode() == TViewMouseMode::None) SetViewCursor(TMouseCursor::Magnifier);
    ShowMagnifier(false);
    FFrame.ClipCursorToImage(false);
  }
}

}  // namespace qv
