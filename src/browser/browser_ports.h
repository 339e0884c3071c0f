// The ports the browser's logic works through. The window (browser/window) implements
// them over the image view, the thumbnail strip, the panels and the catalogue; the
// tests implement them with fakes. Coordinates are view pixels unless said otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/mouse_cursor.h"
#include "app/picture_facts.h"

namespace qv {

enum class TViewMouseMode { Pan, SelectZoom, None };

// The big image view.
class TBrowserView {
 public:
  virtual ~TBrowserView() = default;
  // The picture the view holds; the blank picture is 1 x 1.
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  virtual bool HasAlpha() const = 0;
  virtual const TPictureFacts& Facts() const = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual double Zoom() const = 0;
  virtual void SetZoom(double percent) = 0;
  // Zooms so that the picture point under (x, y) stays there.
  virtual void ZoomAbout(double percent, int x, int y) = 0;
  // Scroll offsets in screen pixels; the view clamps them (0 is the top, 1000000 the
  // bottom).
  virtual int ScrollX() const = 0;
  virtual int ScrollY() const = 0;
  virtual void SetScroll(int x, int y) = 0;
  virtual TViewMouseMode MouseMode() const = 0;
  virtual void SetMouseMode(TViewMouseMode m) = 0;
  virtual TMouseCursor Cursor() const = 0;
  virtual void SetCursor(TMouseCursor cursor) = 0;
  virtual bool HasFocus() const = 0;
  virtual void SetFocus() = 0;
  // Painting hold: the view repaints once when the last hold is released.
  virtual void LockPainting() = 0;
  virtual void UnlockPainting() = 0;
  // Whether (x, y) lies inside the select-zoom rectangle being dragged.
  virtual bool SelectionContains(int x, int y) const = 0;
  // The picture point under the view point (x, y), in picture pixels.
  virtual void ScreenToPicture(int x, int y, double& px, double& py) const = 0;
  // The picture of a step stands at its opening zoom: the view may now fetch the
  // sharper copy that zoom needs (the whole picture when it shows more than the fitted
  // copy holds).
  virtual void ZoomSettled() = 0;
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

// The catalogue as the browser uses it.
class TBrowserCatalogue {
 public:
  virtual ~TBrowserCatalogue() = default;
  // Loads image position index into the view (blank when it does not decode).
  virtual void LoadImage(int index) = 0;
  // The positions likely to be shown next, most likely first: decoded ahead.
  virtual void Preload(const std::vector<int>& indices) = 0;
  virtual int ImageCount() const = 0;
  virtual std::string CurFileName() const = 0;
  virtual int64_t CurFileSize() const = 0;
  virtual double CurFileDateTime() const = 0;
};

}  // namespace qv
