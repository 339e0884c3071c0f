// The ports the browser's logic works through. The window (browser/window) implements
// them over the image view, the thumbnail strip, the panels and the catalogue; the
// tests implement them with fakes. Coordinates are view pixels unless said otherwise.
//
// The logic owns the view's geometry (zoom, scroll, the mouse mode and the cursor):
// it tells the view what to draw and never asks it back. The view reports only what it
// changed by itself (a pan drag, a select-zoom rectangle, a new size), through the
// logic's ImageViewViewChange and ViewResized.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/mouse_cursor.h"
#include "view/viewport.h"

namespace qv {

enum class TViewMouseMode { Pan, SelectZoom, None };

// The big image view: draws what the logic tells it.
class TBrowserView {
 public:
  virtual ~TBrowserView() = default;
  // Draws the picture at percent with the scroll position scroll (screen pixels, as
  // TViewport measures them: the logic's viewport, already clamped). The view does not
  // report this change back.
  virtual void SetZoomScroll(double percent, TViewPoint scroll) = 0;
  virtual void SetMouseMode(TViewMouseMode m) = 0;
  virtual void SetCursor(TMouseCursor cursor) = 0;
  virtual bool HasFocus() const = 0;
  virtual void SetFocus() = 0;
  // Painting hold: the view repaints once when the last hold is released.
  virtual void LockPainting() = 0;
  virtual void UnlockPainting() = 0;
};

// The window around the view: the strip, the panels, the busy cursor, closing. The
// logic keeps where the strip and the panels are; the frame only shows them there.
class TBrowserFrame {
 public:
  virtual ~TBrowserFrame() = default;

  // The thumbnail strip (TopPanel) and its list.
  virtual int ThumbnailCount() const = 0;
  // Deselects every item, focuses item index (and selects it when select). Focusing an
  // item makes the strip call ListViewChange.
  virtual void SelectThumbnail(int index, bool select) = 0;
  // Moves the strip's top edge to top (0: shown whole; negative: partly or wholly
  // above the window).
  virtual void SetStripTop(int top) = 0;
  // The pointer lies on the strip (edges included).
  virtual bool MouseInStrip() const = 0;
  // Scrolls the focused thumbnail into view and focuses the list while the application
  // is the active one.
  virtual void RevealStrip() = 0;
  virtual void SetStatusLine(const std::string& text) = 0;

  // The information panel (300 x 442): moved to (left, top) of the window and brought
  // to the front.
  virtual void MoveInfoPanel(int left, int top) = 0;
  virtual void FillInfoPanel() = 0;

  // Shows (filling the view) or hides the magnifier panel.
  virtual void ShowMagnifier(bool on) = 0;
  virtual void RepaintMagnifier() = 0;
  // Scales the picture by factor into the magnifier's copy (factor 1: plain copy); false
  // when it fails.
  virtual bool MakeMagnifiedCopy(double factor) = 0;
  // Confines the pointer to the picture as shown, or releases it.
  virtual void ClipCursorToImage(bool on) = 0;

  // The hourglass for a long step; the previous cursor comes back with EndBusy.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  virtual void Close() = 0;
};

// How much of a picture the view should hold: the copy fitted to the screen, or every
// pixel (when the zoom shows more than the fitted copy holds, and for the magnifier).
enum class TBrowserLevel { Fitted, Whole };

// What the view holds after a picture was shown.
struct TShownPicture {
  // The whole picture's size, in picture pixels; the blank picture is 1 x 1.
  int Width = 1, Height = 1;
  // The width of the pixels held: the fitted copy's, the whole picture's, or the
  // thumbnail's that stands in.
  int HeldWidth = 1;
  bool Alpha = false;
  // The strip's thumbnail stands in until a worker has decoded the picture; the
  // picture then comes with TFullScreenLogic::PictureArrived.
  bool StandIn = false;
};

// A position of the play order to decode ahead, at a level.
struct TPositionWish {
  int Position = 0;
  TBrowserLevel Level = TBrowserLevel::Fitted;
  bool operator==(const TPositionWish&) const = default;
};

// The catalogue as the browser uses it: positions of the play order.
class TBrowserCatalogue {
 public:
  virtual ~TBrowserCatalogue() = default;
  // Shows image position in the view (blank when it does not decode) and says what the
  // view holds. Fitted: the copy fitted to the screen when it was decoded ahead, else the
  // thumbnail standing in until a worker has decoded it (the first picture of the window
  // is decoded at once). Whole, for the position shown: the whole picture is asked for and
  // swaps in without moving when decoded; what is held is unchanged until then.
  virtual TShownPicture ShowPosition(int position, TBrowserLevel level) = 0;
  // The positions likely to be shown next, most likely first: decoded ahead.
  virtual void Preload(const std::vector<TPositionWish>& wishes) = 0;
  virtual int ImageCount() const = 0;
  virtual std::string CurFileName() const = 0;
  virtual int64_t CurFileSize() const = 0;
  virtual double CurFileDateTime() const = 0;
};

}  // namespace qv
