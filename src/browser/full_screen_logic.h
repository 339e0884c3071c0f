// The browser window's decisions, free of any widget: choosing a thumbnail shows its
// image at the zoom the show prescribes; keys, the wheel and the mouse browse, zoom and
// scroll; the strip hides itself and comes back at the top edge; the information panel
// comes in at the right edge; a left press on a wholly shown picture magnifies it.
//
// The logic owns the picture's place in the view (a TViewport: zoom, scroll, the
// picture's and the view's sizes), the mouse mode and the cursor, and decides how much
// of the picture the view needs (the fitted copy or the whole picture); it tells the
// view after each change. The window forwards its events to the handlers below (named
// after the events) and implements the ports; the two timers come from the factory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/window_timer.h"
#include "browser/browser_keys.h"
#include "browser/browser_ports.h"
#include "view/viewport.h"

namespace qv {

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
  // The window's size: places the information panel (parked, centred vertically) and
  // the strip. Called once the window has its size, and whenever it changes.
  void WindowResized(int width, int height);
  // The image view's size in screen pixels, and how many screen pixels make one view
  // pixel (mouse positions are view pixels). Called before the window is shown and
  // whenever the view's size changes; the scroll is clamped to the new size.
  void ViewResized(int widthPx, int heightPx, double pixelRatio);
  // Selects the first thumbnail (which shows the first image) and starts the strip's
  // clock. With no images nothing is selected and the view stays blank.
  void FormShow();
  // Escape and Enter close the window before the view sees them; true when handled.
  bool FormKeyDown(TKey key, TModifiers modifiers = 0);

  // ---- strip ----
  // An item became the focused one: its position is shown at the zoom the show asks for
  // on opening, and its neighbours in the direction of travel are decoded ahead.
  void ListViewChange(int index);
  // The picture shown was replaced by the one it stood in for (a step to a picture not
  // decoded ahead shows its thumbnail until the picture arrives): the information panel
  // and the status line follow it, and when its size differs from the stand-in's the
  // zoom is set again as for a new picture.
  void PictureArrived(const TShownPicture& shown);
  void UpdateStatusLine();
  void SelectThumbnail(int index, bool select);
  void BrowseFirst();
  void BrowseLast();
  void BrowseNext();
  void BrowsePrevious();

  // ---- zoom ----
  // Where the picture lies in the view, as the logic told the view.
  const TViewport& Viewport() const { return FViewport; }
  // What the view holds (the picture's size, the pixels held).
  const TShownPicture& Shown() const { return FShown; }
  // The whole picture when the zoom shows more pixels than the view holds, else the
  // fitted copy; the fitted copy while a thumbnail stands in.
  TBrowserLevel WishedLevel() const;
  double FitZoom() const;
  double WholeImageZoom() const;
  void ZoomIn();
  void ZoomOut();
  void ZoomTo(double percent);
  void ZoomToFit();
  void UpdateCursor();
  void SetViewCursor(TMouseCursor cursor);
  // The cursor over the view: the closed hand while the user drags the picture, else the
  // one last set.
  TMouseCursor Cursor() const;
  TViewMouseMode MouseMode() const { return FMouseMode; }

  // ---- view events ----
  // Keys and the wheel as browser/browser_keys.h binds them.
  void ImageViewKeyDown(TKey key, TModifiers modifiers);
  void ImageViewKeyUp(TKey key, TModifiers modifiers);
  // down: turned towards the viewer.
  void ImageViewMouseWheel(bool down, TModifiers modifiers);
  void ImageViewMouseDown(TMouseButton button, int x, int y);
  // buttons: whether any mouse button is held.
  void ImageViewMouseMove(int x, int y, bool buttons, TModifiers modifiers);
  void ImageViewMouseUp(TMouseButton button, int x, int y);
  void ImageViewDblClick();
  // The view moved the picture by itself (a pan drag, a select-zoom rectangle): the
  // zoom and scroll it shows now.
  void ImageViewViewChange(double zoom, TViewPoint scroll);

  // ---- panels and magnifier ----
  void RegularTimerTimer();
  void TopTimerTimer();
  void PutStripAway();
  bool StripShown() const;
  bool InfoPanelShown() const;
  int StripTop() const { return FStripTop; }
  int InfoPanelLeft() const { return FInfoPanelLeft; }
  int InfoPanelTop() const { return FInfoPanelTop; }
  bool MagnifierShown() const { return FMagnifierShown; }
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
  // A picture shown: the viewport measures it, the level asked for starts again.
  void TakePicture(const TShownPicture& shown);
  // The zoom bestFitWhenOpen gives a newly shown picture (in the viewport only).
  void ApplyOpenZoom();
  // Tells the view the viewport when it differs from what the view shows (always when
  // force); then asks for the level the zoom needs.
  void ShowViewport(bool force = false);
  // The zoom or scroll the view shows changed: the cursor follows, the level too.
  void ViewMoved();
  // Asks once per picture for the whole picture when the zoom needs it.
  void AskLevel();
  std::vector<TPositionWish> PreloadWishes(int previous) const;
  void SetMouseMode(TViewMouseMode mode);
  bool WholeVisible(double tolerance) const;
  bool HoldsPicture() const;
  void ZoomViewportAboutCentre(double percent);
  void ZoomAboutCentre(double percent);
  void ScrollTo(double x, double y);
  void RunCommand(TBrowserCommand command, TKey key);
  void ScrollBy(int dx, int dy);
  void EndMagnifier();
  void SetStripTop(int top);
  void SetInfoPanelLeft(int left);
  void ShowMagnifier(bool on);

  TBrowserView& FView;
  TBrowserFrame& FFrame;
  TBrowserCatalogue& FCatalogue;
  TBrowserOptions FOptions;
  TViewport FViewport;
  TShownPicture FShown;
  double FPixelRatio = 1;
  // What the view was told last (or reported itself).
  double FToldZoom = 100;
  TViewPoint FToldScroll;
  bool FWholeAsked = false;                         // the whole of the picture shown was asked for
  TViewMouseMode FMouseMode = TViewMouseMode::Pan;  // the window starts in pan mode
  TMouseCursor FCursor = TMouseCursor::Default;
  bool FDragging = false;  // a left press in pan mode drags until released
  std::unique_ptr<TWindowTimer> FTopTimer;
  std::unique_ptr<TWindowTimer> FRegularTimer;
  int FWindowWidth = 0;
  int FStripTop = 0;                      // the strip starts shown
  int FInfoPanelLeft = kInfoPanelParked;  // the panel starts parked off the left edge
  int FInfoPanelTop = 0;
  bool FMagnifierShown = false;
};

}  // namespace qv
