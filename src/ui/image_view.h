// The one image view of the program: the start page's preview, the slideshow's
// screen and the browser's picture are all this widget.
//
// What it shows is a picture canvas (compose/picture_canvas.h: the picture, its caption
// layer, fitting, zoom and scroll), the same one that draws the frames of a show made
// into a video; the widget sizes it to itself at the screen's device pixel ratio, paints
// it, plays transitions over it (ui/transition_player.h) and turns the mouse into pans
// and select-zooms. The picture and layer calls below are the canvas's.
#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/mouse_cursor.h"
#include "app/picture_facts.h"
#include "compose/picture_canvas.h"

class QPainter;
class QTimer;

namespace qv {

enum class TMouseMode { None, Pan, SelectZoom };

class TClock;

// Units: view points (mouse positions, PictureRect, Selection, the results of
// PictureToScreen) are the widget's own coordinates. Zoom and Scroll count screen
// pixels, the device pixels of the screen the view is on: zoom 100 puts one picture
// pixel on one screen pixel, so a picture shown at 100 % is drawn sharp on a screen
// with a device pixel ratio above 1. ViewWidthPx/ViewHeightPx give the view's size in
// those pixels; with a ratio of 1 both units are the same.
class TImageView : public QWidget {
  Q_OBJECT
 public:
  explicit TImageView(QWidget* parent = nullptr);
  ~TImageView() override;

  // The canvas the view draws, sized to the view (steps that compose a slide act on it;
  // its changes repaint the view).
  TPictureCanvas& Canvas();

  // ---- picture (layer 0) ----
  // Shows a decoded picture with its facts; removes layer 1. whole: the size of the
  // whole picture when image is a reduced copy of it (invalid: image is the whole).
  void SetPicture(const QImage& image, const TPictureFacts& facts, QSize whole = QSize());
  // Replaces the pixels of the picture shown by a sharper copy of the same picture
  // (its whole size is unchanged): zoom, scroll and layers stay.
  void SetRaster(const QImage& image);
  // The blank picture (1 x 1); aborts a running transition. Removes layer 1.
  void Blank();
  // The pixels held for layer 0 (possibly a reduced copy of the picture).
  const QImage& Picture() const;
  const TPictureFacts& Facts() const;  // of the picture shown
  // The whole picture's size.
  int PictureWidth() const;
  int PictureHeight() const;
  bool HasAlpha() const;
  // The pixels held are fewer than the present zoom shows: the whole picture would
  // draw sharper.
  bool WantsWholePicture() const;

  // ---- display ----
  void SetBackgroundColor(const QColor& c);
  QColor BackgroundColor() const;
  void SetZoomFilter(TZoomFilter f);
  TZoomFilter ZoomFilter() const;
  // Fitting: reduce large pictures always; enlarge small ones only when enlarge is on.
  void SetFitting(bool enlargeSmall);
  // Fit mode on: the picture is shown fitted and centred (zoom follows the view size).
  // Setting a zoom turns fit mode off.
  void SetFitMode(bool on);
  bool FitMode() const;
  // Zoom in percent (100 = one picture pixel per view pixel).
  double Zoom() const;
  void SetZoom(double percent);
  // Zooms so that the picture point under the view point 'at' stays under it.
  void ZoomAt(double percent, QPoint at);
  // Scroll position: the picture pixel (at the current zoom) shown at the view's top
  // left; clamped so the picture never leaves a gap it could fill.
  QPoint Scroll() const;
  void SetScroll(QPoint p);
  QPointF ScreenToPicture(QPointF viewPoint) const;
  QPointF PictureToScreen(QPointF picturePoint) const;
  // Where the picture lies in the view, in view pixels.
  QRect PictureRect() const;
  // The view's size in screen pixels (what zoom percentages are measured against).
  int ViewWidthPx() const;
  int ViewHeightPx() const;
  // Called when zoom or scroll change (also through fitting after a resize).
  std::function<void()> OnViewChange;

  // ---- mouse ----
  void SetMouseMode(TMouseMode m);
  TMouseMode MouseMode() const;
  // The select-zoom rectangle being dragged, in view pixels; empty when none.
  QRect Selection() const;
  // The view's own wheel zoom; off for the slideshow and the browser.
  void SetWheelEnabled(bool on);
  // The cursor shown over the view (the pan mode shows the closed hand while dragging).
  void SetViewCursor(const QCursor& c);
  // The same by its name (ui/cursors.h). CursorShape gives the one last set, or the
  // closed hand while the user drags the picture.
  void SetCursorShape(TMouseCursor c);
  TMouseCursor CursorShape() const;
  // True while a pan drag of the left button is under way.
  bool Dragging() const;

  // ---- layers ----
  int LayerCount() const;  // 1 or 2
  // Adds layer 1 (replacing one that is there) and makes it current.
  void AddLayer(const QImage& bitmap, QPoint pos, double opacity);
  void RemoveLayer();  // removes layer 1; layer 0 is current again
  void SetCurrentLayer(int i);
  int CurrentLayer() const;
  // The bitmap of the current layer: layer 1's is ARGB32 (not premultiplied); layer 0's
  // is the picture as the view keeps it (RGB32, or ARGB32_Premultiplied with alpha).
  // Changes made through it show at the next paint (RepaintNow).
  QImage& LayerBitmap();
  QPoint LayerPosition() const;
  double LayerOpacity() const;  // 0 ... 1
  void SetLayerOpacity(double o);
  // Resamples the current layer's picture to a new width (or height), the other side
  // following as other * new / this in integer arithmetic, at least 1.
  void ResampleToWidth(int w, TZoomFilter f);
  void ResampleToHeight(int h, TZoomFilter f);
  // Layer 1 over layer 0 on the background, at the view's size: what the view shows
  // without a transition.
  QImage Composition() const;

  // ---- painting ----
  void LockPainting();
  void UnlockPainting();  // unlocking to zero repaints
  bool PaintingLocked() const;
  void RepaintNow();
  // Called after the picture is painted, with the painter of the view (the browser's
  // fact line).
  std::function<void(QPainter&)> OnAfterPaint;

  // ---- transitions ----
  // Captures what the view shows now (layers included) as the next start picture.
  void PrepareTransition();
  // Animates from the captured picture to the present composition over durationMs
  // (<= 0 counts as 1). Returns at once. A size change since the capture shows the new
  // picture at once. code is the view's effect code (see ui/effects/effect_table.h).
  void RunTransition(int code, int durationMs);
  bool TransitionRunning() const;
  void AbortTransition();
  // Redraws the start and end pictures of a running transition before each of its
  // frames (slides that keep moving under the effect); empty: they stay as captured.
  void SetTransitionRefresh(std::function<void(QImage& from, QImage& to)> refresh);
  // The clock the transitions measure their progress with (borrowed; it must outlive
  // the view or be replaced). nullptr: the monotonic clock of the system.
  void SetClock(TClock* clock);
  // Renders the frame for the clock's present time (the frame timer calls this about
  // 60 times a second; tests driving a fake clock call it directly). Ends the
  // transition once its duration has passed.
  void TransitionTick();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  void Draw(QPainter& p, bool withOverlay);
  void ViewChanged();
  void Sync() const;
  void RequestPaint();
  qreal Dpr() const;
  struct TState;
  std::unique_ptr<TState> F;
};

}  // namespace qv
