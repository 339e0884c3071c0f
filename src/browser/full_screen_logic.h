// The browser window's decisions, free of any widget: choosing a thumbnail shows its
// image at the zoom the show prescribes; keys, the wheel and the mouse browse, zoom and
// scroll; the strip hides itself and comes back at the top edge; the information panel
// comes in at the right edge; a left press on a wholly shown picture magnifies it.
//
// The window forwards its events to the handlers below (named after the events) and
// implements the ports; the two timers come from the factory.
#pragma once

#include <cstdint>
#include <memory>

#include "app/window_timer.h"
#include "browser/browser_ports.h"

namespace qv {

// Virtual-key codes of the keys the browser binds (the window maps Qt's keys to them).
namespace vk {
inline constexpr int kReturn = 13, kControl = 17, kEscape = 27, kSpace = 32;
inline constexpr int kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36;
inline constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
inline constexpr int k0 = 48, k9 = 57, kA = 65, kB = 66;
inline constexpr int kNumpad0 = 96, kNumpad9 = 105, kAdd = 107, kSubtract = 109, kDivide = 111;
inline constexpr int kOemPlus = 187, kOemMinus = 189, kOemSlash = 191;
}  // namespace vk

struct TShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
  bool None() const { return !Shift && !Ctrl && !Alt; }
  bool OnlyShift() const { return Shift && !Ctrl && !Alt; }
  bool OnlyCtrl() const { return Ctrl && !Shift && !Alt; }
  bool OnlyAlt() const { return Alt && !Shift && !Ctrl; }
};

enum class TMouseButton { Left, Right, Middle };

struct TBrowserOptions {
  int BestFitWhenOpen = 0;
  int MouseWheelFunction = 0;
};

inline constexpr int kTopPanelHeight = 193;
inline constexpr int kInfoPanelWidth = 300;
inline constexpr int kInfoPanelHeight = 442;
inline constexpr int kInfoPanelParked = -300;

class TFullScreenLogic {
 public:
  // The ports are borrowed and must outlive this object.
  TFullScreenLogic(TBrowserView& view, TBrowserFrame& frame, TBrowserCatalogue& catalogue,
                   TBrowserOptions options, const TTimerFactory& timers);
  ~TFullScreenLogic();

  // ---- window ----
  // Selects the first thumbnail (which shows the first image) and starts the strip's
  // clock. With no images nothing is selected and the view stays blank.
  void FormShow();
  // Escape and Enter close the window before the view sees them; true when handled.
  bool FormKeyDown(int key);

  // ---- strip ----
  // An item became the focused one.
  void ListViewChange(int index);
  void UpdateStatusLine();
  void SelectThumbnail(int index, bool select);
  void BrowseFirst();
  void BrowseLast();
  void BrowseNext();
  void BrowsePrevious();

  // ---- zoom ----
  double FitZoom() const;
  double WholeImageZoom() const;
  void ZoomIn();
  void ZoomOut();
  void ZoomTo(double percent);
  void ZoomToFit();
  void UpdateCursor();
  void SetViewCursor(TMouseCursor cursor);

  // ---- view events ----
  void ImageViewKeyDown(int key, TShiftState shift);
  void ImageViewKeyUp(int key, TShiftState shift);
  void ImageViewMouseWheel(bool down, TShiftState shift);
  void ImageViewMouseDown(TMouseButton button, int x, int y);
  // buttons: whether any mouse button is held.
  void ImageViewMouseMove(int x, int y, bool buttons, TShiftState shift);
  void ImageViewMouseUp(TMouseButton button, int x, int y);
  void ImageViewDblClick();
  void ImageViewViewChange();

  // ---- panels and magnifier ----
  void RegularTimerTimer();
  void TopTimerTimer();
  void PutStripAway();
  bool StripShown() const;
  bool InfoPanelShown() const;
  void FillInfoPanel();
  double MagnifierFactor() const;
  void BuildMagnifiedCopy(bool force);
  void StartMagnifier(int x, int y);

  // ---- state ----
  int CurIndex = -1;
  int64_t TotalSize = 0;  // the stored sizes of all images, summed by the strip
  int64_t TickCount = 0;
  bool InfoDirty = true;
  bool MagnifierOn = false;
  int MagnifierX = 0, MagnifierY = 0;
  bool MagnifiedCopyValid = false;

  TWindowTimer& TopTimer() { return *FTopTimer; }
  TWindowTimer& RegularTimer() { return *FRegularTimer; }

 private:
  bool WholeVisible(double tolerance) const;
  bool HoldsPicture() const;
  void ZoomAboutCentre(double percent);
  void ScrollBy(int dx, int dy);
  void EndMagnifier();

  TBrowserView& FView;
  TBrowserFrame& FFrame;
  TBrowserCatalogue& FCatalogue;
  TBrowserOptions FOptions;
  std::unique_ptr<TWindowTimer> FTopTimer;
  std::unique_ptr<TWindowTimer> FRegularTimer;
};

}  // namespace qv
