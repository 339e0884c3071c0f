/*
 * Puts a picture canvas on screen as a Qt widget. Setters and mouse handlers change the canvas,
 * and the changes lead to RequestPaint; paintEvent then draws either the running transition's
 * frame or the canvas. Methods that need current geometry call Sync first, which hands the canvas
 * the widget's present size and pixel ratio, and ViewChanged reports a zoom or scroll that differs
 * from the one last told. Mouse positions come in widget coordinates and are multiplied by Dpr,
 * because the viewport counts device pixels.
 */
#include "ui/image_view.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "compose/picture_canvas.h"
#include "ui/cursors.h"
#include "ui/event_guard.h"
#include "ui/transition_player.h"
#include "view/viewport.h"

namespace qv {

struct TImageView::TState {
  TPictureCanvas C;  // the picture, its layers and geometry; drawn by paintEvent

  // mouse
  TMouseMode Mode = TMouseMode::None;
  bool Wheel = true;
  bool Dragging = false;
  // Widget position of the latest drag step; each move pans by the distance from it.
  QPoint DragLast;
  bool Selecting = false;
  QPoint SelStart;
  QRect Sel;
  // What the pointer returns to when a pan drag ends, since the closed hand covers it meanwhile.
  QCursor Cursor;
  TMouseCursor CursorNum = TMouseCursor::Default;

  // painting
  int Locks = 0;
  bool Dirty = false;

  TTransitionPlayer* Trans = nullptr;

  double ToldZoom = 100;  // zoom and scroll as OnViewChange last reported them
  TViewPoint ToldScroll;
  qreal PaintDpr = 0;  // while drawing: the pixel ratio of the device painted on
};

// ---- construction ----

TImageView::TImageView(QWidget* parent) : QWidget(parent), F(std::make_unique<TState>()) {
  F->Trans = new TTransitionPlayer(this);
  F->Trans->OnFrame = [this] { RequestPaint(); };
  F->C.OnChange = [this] { RequestPaint(); };
  // Sync comes first so that the zoom and scroll ViewChanged compares belong to the widget's
  // present size.
  F->C.OnGeometry = [this] {
    Sync();
    ViewChanged();
  };
  // Qt then skips clearing the background before a paint, so paintEvent has to cover the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

// Defined here because unique_ptr needs the complete TState to delete it, and the header only
// declares that type.
TImageView::~TImageView() = default;

TPictureCanvas& TImageView::Canvas() {
  Sync();
  return F->C;
}

// ---- picture ----

void TImageView::SetPicture(const QImage& image, const TPictureFacts& facts, QSize whole) {
  // paintEvent prefers a running transition's frame, which would hide the new picture.
  if (F->Trans->Running()) AbortTransition();
  Sync();
  F->C.SetPicture(image, facts, whole);
}

void TImageView::SetRaster(const QImage& image) {
  F->C.SetRaster(image);
}

bool TImageView::WantsWholePicture() const {
  Sync();
  return F->C.WantsWholePicture();
}

void TImageView::Blank() {
  AbortTransition();
  Sync();
  F->C.Blank();
}

const QImage& TImageView::Picture() const {
  return F->C.Picture();
}
const TPictureFacts& TImageView::Facts() const {
  return F->C.Facts();
}
int TImageView::PictureWidth() const {
  return F->C.PictureWidth();
}
int TImageView::PictureHeight() const {
  return F->C.PictureHeight();
}
bool TImageView::HasAlpha() const {
  return F->C.HasAlpha();
}

// ---- display ----

void TImageView::SetBackgroundColor(const QColor& c) {
  F->C.SetBackgroundColor(c);
}
QColor TImageView::BackgroundColor() const {
  return F->C.BackgroundColor();
}

void TImageView::SetZoomFilter(TZoomFilter f) {
  F->C.SetZoomFilter(f);
}
TZoomFilter TImageView::ZoomFilter() const {
  return F->C.ZoomFilter();
}

void TImageView::SetFitting(bool enlargeSmall) {
  Sync();
  F->C.SetFitting(enlargeSmall);
}

void TImageView::SetFitMode(bool on) {
  Sync();
  F->C.SetFitMode(on);
}
bool TImageView::FitMode() const {
  return F->C.FitMode();
}

double TImageView::Zoom() const {
  Sync();
  return F->C.Viewport().Zoom();
}

// Keeps the middle of the view in place; the halves are whole numbers, so a view 801 wide is
// anchored at 400.
void TImageView::SetZoom(double percent) {
  ZoomAt(percent, QPoint(width() / 2, height() / 2));
}

void TImageView::ZoomAt(double percent, QPoint at) {
  // NaN, infinity, zero and negative percentages leave the view as it is.
  if (!std::isfinite(percent) || percent <= 0) return;
  Sync();
  const qreal d = Dpr();
  // The anchor goes in as device pixels: at a ratio of 1.5 the view point (100, 40) becomes (150,
  // 60).
  F->C.Viewport().ZoomAt(percent, {at.x() * d, at.y() * d});
  ViewChanged();
  RequestPaint();
}

QPoint TImageView::Scroll() const {
  Sync();
  const TViewPoint s = F->C.Viewport().Scroll();
  // Fractions are cut off, not rounded: a scroll of 10.7 reads as 10.
  return QPoint(int(s.X), int(s.Y));
}

void TImageView::SetScroll(QPoint p) {
  Sync();
  F->C.Viewport().SetScroll({double(p.x()), double(p.y())});
  ViewChanged();
  RequestPaint();
}

int TImageView::ViewWidthPx() const {
  // Rounded to the nearest whole pixel: 333 wide at a ratio of 1.5 is 499.5, giving 500.
  return std::max(0, int(std::lround(width() * Dpr())));
}
int TImageView::ViewHeightPx() const {
  return std::max(0, int(std::lround(height() * Dpr())));
}

// Const although it changes the canvas: the state sits behind a pointer, which lets const getters
// bring the geometry up to date before they read it.
void TImageView::Sync() const {
  // A hidden widget gets its resize event only when shown: the geometry follows the
  // present size whenever it is asked for.
  F->C.SetView(size(), Dpr());
}

// The new values are stored before the callback runs. A callback that sets zoom or scroll again is
// therefore compared with what it was just told, and setting the same values does not call it a
// second time.
void TImageView::ViewChanged() {
  const TViewport& vp = F->C.Viewport();
  if (vp.Zoom() == F->ToldZoom && vp.Scroll() == F->ToldScroll) return;
  F->ToldZoom = vp.Zoom();
  F->ToldScroll = vp.Scroll();
  if (OnViewChange) GuardEvent("view change", OnViewChange);
}

QPointF TImageView::ScreenToPicture(QPointF viewPoint) const {
  Sync();
  const qreal d = Dpr();
  const TViewPoint p = F->C.Viewport().ScreenToPicture({viewPoint.x() * d, viewPoint.y() * d});
  return QPointF(p.X, p.Y);
}

QPointF TImageView::PictureToScreen(QPointF picturePoint) const {
  Sync();
  const qreal d = Dpr();
  const TViewPoint p = F->C.Viewport().PictureToScreen({picturePoint.x(), picturePoint.y()});
  return QPointF(p.X / d, p.Y / d);
}

QRect TImageView::PictureRect() const {
  Sync();
  const qreal d = Dpr();
  const TViewport& vp = F->C.Viewport();
  const TViewPoint o = vp.Origin();
  // Converts back to widget coordinates, then grows to whole ones so no part is cut off. With a
  // ratio of 2, an origin at 21 and a width of 100, the picture spans 10.5 to 60.5, giving left 10
  // and width 51.
  return QRectF(QPointF(o.X, o.Y) / d, QSizeF(vp.ScaledWidth(), vp.ScaledHeight()) / d)
      .toAlignedRect();
}

// ---- mouse ----

void TImageView::SetMouseMode(TMouseMode m) {
  F->Mode = m;
  // Leaving select-zoom drops the rectangle without zooming. A pan drag needs no such step here,
  // because the next mouse move notices the changed mode and ends it.
  if (m != TMouseMode::SelectZoom && F->Selecting) {
    F->Selecting = false;
    F->Sel = QRect();
    RequestPaint();
  }
}
TMouseMode TImageView::MouseMode() const {
  return F->Mode;
}
QRect TImageView::Selection() const {
  return F->Selecting ? F->Sel : QRect();
}
void TImageView::SetWheelEnabled(bool on) {
  F->Wheel = on;
}

void TImageView::SetViewCursor(const QCursor& c) {
  F->Cursor = c;
  // During a drag the closed hand stays; the new cursor appears when the drag ends and F->Cursor
  // is put back.
  if (!F->Dragging) setCursor(c);
}

void TImageView::SetCursorShape(TMouseCursor c) {
  F->CursorNum = c;
  SetViewCursor(CursorOf(c));
}

TMouseCursor TImageView::CursorShape() const {
  return F->Dragging ? TMouseCursor::ClosedHand : F->CursorNum;
}
bool TImageView::Dragging() const {
  return F->Dragging;
}

void TImageView::mousePressEvent(QMouseEvent* e) {
  GuardEvent("view mouse down", [&] {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (F->Mode == TMouseMode::Pan) {
      F->Dragging = true;
      F->DragLast = pos;
      setCursor(CursorOf(TMouseCursor::ClosedHand));
    } else if (F->Mode == TMouseMode::SelectZoom) {
      F->Selecting = true;
      F->SelStart = pos;
      // A click without a move keeps this 1 x 1 rectangle, and the release passes it to ZoomToRect
      // like any other.
      F->Sel = QRect(pos, QSize(1, 1));
      RequestPaint();
    }
  });
}

void TImageView::mouseMoveEvent(QMouseEvent* e) {
  GuardEvent("view mouse move", [&] {
    const QPoint pos = e->position().toPoint();
    if (F->Dragging) {
      // Ends the drag if the mode changed under it, or if the button is up although no release
      // reached the view.
      if (F->Mode != TMouseMode::Pan || !(e->buttons() & Qt::LeftButton)) {
        F->Dragging = false;
        setCursor(F->Cursor);
        return;
      }
      const qreal d = Dpr();
      // Scroll moves against the pointer so the picture follows it: at a ratio of 2, moving 5 to
      // the right lowers the horizontal scroll by 10. DragLast advances even where the scroll is
      // clamped at an edge, so turning back pans at once.
      QPoint delta = pos - F->DragLast;
      F->DragLast = pos;
      const TViewPoint s = F->C.Viewport().Scroll();
      SetScroll(QPointF(s.X - delta.x() * d, s.Y - delta.y() * d).toPoint());
    } else if (F->Selecting) {
      // Dragging up or left gives a negative size until normalized() swaps the corners; the
      // intersection keeps the rectangle inside the widget when the pointer leaves it.
      F->Sel = QRect(F->SelStart, pos).normalized().intersected(rect());
      RequestPaint();
    }
  });
}

void TImageView::mouseReleaseEvent(QMouseEvent* e) {
  GuardEvent("view mouse up", [&] {
    if (e->button() != Qt::LeftButton) return;
    if (F->Dragging) {
      F->Dragging = false;
      setCursor(F->Cursor);
    }
    if (F->Selecting) {
      // The selection is copied and cleared before the zoom, so an OnViewChange handler already
      // sees Selection() empty.
      QRect sel = F->Sel;
      F->Selecting = false;
      F->Sel = QRect();
      // Zoom so the dragged rectangle fills the view, its centre at the view's.
      Sync();
      const qreal d = Dpr();
      if (F->C.Viewport().ZoomToRect(sel.x() * d, sel.y() * d, sel.width() * d, sel.height() * d))
        ViewChanged();
      RequestPaint();
    }
  });
}

void TImageView::wheelEvent(QWheelEvent* e) {
  GuardEvent("view wheel", [&] {
    if (!F->Wheel) {
      // An ignored wheel event goes on to the parent widget, which can use it for its own
      // purposes.
      e->ignore();
      return;
    }
    // One notch (120) zooms by a quarter; finer wheels in proportion.
    const double notches = e->angleDelta().y() / 120.0;
    // From zoom 100, one notch up gives 125, one down gives 80, and half a notch up about 111.8. A
    // purely sideways scroll has a vertical delta of 0 and is skipped, since setting even the same
    // zoom would turn fit mode off.
    if (notches != 0) ZoomAt(Zoom() * std::pow(1.25, notches), e->position().toPoint());
    e->accept();
  });
}

// ---- layers ----

int TImageView::LayerCount() const {
  return F->C.LayerCount();
}
void TImageView::AddLayer(const QImage& bitmap, QPoint pos, double opacity) {
  F->C.AddLayer(bitmap, pos, opacity);
}
void TImageView::RemoveLayer() {
  F->C.RemoveLayer();
}
void TImageView::SetCurrentLayer(int i) {
  F->C.SetCurrentLayer(i);
}
int TImageView::CurrentLayer() const {
  return F->C.CurrentLayer();
}
QImage& TImageView::LayerBitmap() {
  return F->C.LayerBitmap();
}
QPoint TImageView::LayerPosition() const {
  return F->C.LayerPosition();
}
double TImageView::LayerOpacity() const {
  return F->C.LayerOpacity();
}
void TImageView::SetLayerOpacity(double o) {
  F->C.SetLayerOpacity(o);
}
void TImageView::ResampleToWidth(int w, TZoomFilter f) {
  Sync();
  F->C.ResampleToWidth(w, f);
}
void TImageView::ResampleToHeight(int h, TZoomFilter f) {
  Sync();
  F->C.ResampleToHeight(h, f);
}

// ---- drawing ----

void TImageView::Draw(QPainter& p, bool withOverlay) {
  // Drawn at the pixels of the device painted on (the screen, or an image of any pixel
  // ratio); the geometry follows it while drawing.
  // (The engine's device, not p.device(): a widget rendered into an image reports the
  // widget.)
  const QPaintDevice* dev = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
  const qreal d = dev ? dev->devicePixelRatioF() : 1.0;
  // Clears the ratio on every way out of Draw, exceptions included. Left set, it would make Dpr()
  // convert later mouse positions with the painted device's ratio.
  struct TRestore {
    TState* S;
    ~TRestore() { S->PaintDpr = 0; }
  } restore{F.get()};
  // Must precede Sync, which reads this ratio through Dpr().
  F->PaintDpr = d;
  Sync();
  F->C.Draw(p, d);

  // White line first, black dashes over it, so the frame shows on dark and light pictures alike. A
  // one-pixel outline covers one pixel more than the rectangle's size, hence the -1: a 10 x 10
  // selection is drawn as 9 x 9 and covers 10 x 10.
  if (withOverlay && F->Selecting && !F->Sel.isEmpty()) {
    p.save();
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(F->Sel.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(F->Sel.adjusted(0, 0, -1, -1));
    p.restore();
  }
}

QImage TImageView::Composition() const {
  Sync();
  return F->C.Composition();
}

// ---- painting ----

void TImageView::LockPainting() {
  ++F->Locks;
}

void TImageView::UnlockPainting() {
  // An unlock without a matching lock is ignored, so the count never goes negative. Locks nest:
  // going from 2 to 1 paints nothing, and only reaching 0 schedules a repaint.
  if (F->Locks == 0) return;
  if (--F->Locks == 0) {
    F->Dirty = false;
    update();
  }
}

bool TImageView::PaintingLocked() const {
  return F->Locks > 0;
}

void TImageView::RepaintNow() {
  if (F->Locks > 0) {
    F->Dirty = true;
    return;
  }
  // Paints before returning, unlike update(), which queues a paint and merges requests. Under a
  // lock the call only waits for the last unlock.
  repaint();
}

void TImageView::RequestPaint() {
  if (F->Locks > 0)
    F->Dirty = true;
  else
    update();
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  GuardEvent("view paint", [&] {
    // A transition that runs but has no frame yet falls through to the canvas, so the view is
    // still painted.
    if (F->Trans->Running() && !F->Trans->Frame().isNull()) {
      p.drawImage(QPointF(0, 0), F->Trans->Frame());
    } else {
      Draw(p, true);
    }
  });
  // The hook draws on top of picture or transition with the same painter; save and restore keep
  // its pen and transform changes to itself.
  if (OnAfterPaint) {
    p.save();
    GuardEvent("view after paint", [&] { OnAfterPaint(p); });
    p.restore();
  }
}

void TImageView::resizeEvent(QResizeEvent* e) {
  GuardEvent("view resize", [&] {
    // The transition's pictures were composed at the old size, so it ends here and the canvas is
    // drawn at the new one.
    if (F->Trans->Running()) AbortTransition();
    Sync();
    ViewChanged();
  });
  QWidget::resizeEvent(e);
}

// ---- transitions ----

void TImageView::PrepareTransition() {
  // While a transition runs, the screen shows its frame and not the composition; starting the next
  // one from that frame avoids a jump.
  F->Trans->Prepare(F->Trans->Running() && !F->Trans->RunningFrame().isNull()
                        ? F->Trans->RunningFrame()
                        : Composition());
}

void TImageView::RunTransition(int code, int durationMs) {
  // Nothing captured, or the view changed size since: the new picture at once.
  if (!F->Trans->Run(Composition(), code, durationMs)) RequestPaint();
}

void TImageView::TransitionTick() {
  F->Trans->Tick();
}

bool TImageView::TransitionRunning() const {
  return F->Trans->Running();
}

void TImageView::AbortTransition() {
  F->Trans->Abort();
}

void TImageView::SetTransitionRefresh(std::function<void(QImage& from, QImage& to)> refresh) {
  F->Trans->Refresh = std::move(refresh);
}

void TImageView::SetClock(TClock* clock) {
  F->Trans->SetClock(clock);
}

qreal TImageView::Dpr() const {
  // Above 0 only while Draw runs, so a view on a screen of ratio 2 can be rendered into an image
  // of ratio 1 with matching geometry.
  return F->PaintDpr > 0 ? F->PaintDpr : devicePixelRatioF();
}

}  // namespace qv
