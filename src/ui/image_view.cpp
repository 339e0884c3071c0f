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

#include "picture/picture_reader.h"
#include "ui/cursors.h"
#include "ui/event_guard.h"
#include "ui/transition_player.h"
#include "view/viewport.h"

namespace qv {
namespace {

// A whole scaled copy is kept up to this many pixels (64 MB); past it only the part in
// view is scaled, again on each scroll. At 100 % the picture itself is the copy.
constexpr qint64 kWholeCopyLimit = 16LL * 1024 * 1024;

QImage::Format DisplayFormat(const QImage& img) {
  return img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

Qt::TransformationMode ModeOf(TZoomFilter f) {
  return f == TZoomFilter::Smooth ? Qt::SmoothTransformation : Qt::FastTransformation;
}

// Scales the part 'part' (in scaled pixels) of img scaled to size 'scaled'.
QImage ScalePart(const QImage& img, QSize scaled, QRect part, TZoomFilter f) {
  if (scaled == img.size() && part == QRect(QPoint(0, 0), scaled)) return img;
  if (part == QRect(QPoint(0, 0), scaled))
    return img.scaled(scaled, Qt::IgnoreAspectRatio, ModeOf(f)).convertToFormat(DisplayFormat(img));
  QImage out(part.size(), DisplayFormat(img));
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setRenderHint(QPainter::SmoothPixmapTransform, f == TZoomFilter::Smooth);
  p.translate(-part.topLeft());
  p.scale(double(scaled.width()) / img.width(), double(scaled.height()) / img.height());
  p.drawImage(0, 0, img);
  return out;
}

}  // namespace

struct TImageView::TState {
  // layer 0: the pixels held (possibly a reduced copy); the viewport knows the whole size
  QImage Pic;
  TPictureFacts Facts;
  TViewport VP;
  // layer 1
  bool HasLayer = false;
  QImage LayerImg;  // ARGB32
  QPoint LayerPos;
  double LayerOpacity = 1;
  int Current = 0;

  // display
  QColor Background = Qt::black;
  TZoomFilter Filter = TZoomFilter::Smooth;

  // mouse
  TMouseMode Mode = TMouseMode::None;
  bool Wheel = true;
  bool Dragging = false;
  QPoint DragLast;
  bool Selecting = false;
  QPoint SelStart;
  QRect Sel;
  QCursor Cursor;
  int CursorNum = 0;

  // painting
  int Locks = 0;
  bool Dirty = false;

  // scaled copies (one per change, not per paint)
  QImage Scaled;
  qint64 ScaledKey = 0;
  QSize ScaledSize;
  QRect ScaledPart;
  TZoomFilter ScaledFilter = TZoomFilter::Smooth;
  qreal ScaledDpr = 0;
  QImage LayerScaled;
  qint64 LayerKey = 0;
  QSize LayerScaledSize;
  TZoomFilter LayerFilter = TZoomFilter::Smooth;
  qreal LayerDpr = 0;

  TTransitionPlayer* Trans = nullptr;

  double ToldZoom = 100;  // zoom and scroll as OnViewChange last reported them
  TViewPoint ToldScroll;
  qreal PaintDpr = 0;  // while drawing: the pixel ratio of the device painted on
};

// ---- construction ----

TImageView::TImageView(QWidget* parent) : QWidget(parent), F(std::make_unique<TState>()) {
  F->Pic = BlankPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  F->Trans = new TTransitionPlayer(this);
  F->Trans->OnFrame = [this] { RequestPaint(); };
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

TImageView::~TImageView() = default;

// ---- picture ----

void TImageView::SetPicture(const QImage& image, const TPictureFacts& facts, QSize whole) {
  if (F->Trans->Running()) AbortTransition();
  F->Pic = image.isNull() ? BlankPicture() : image;
  F->Pic = F->Pic.convertToFormat(DisplayFormat(F->Pic));
  F->Facts = facts;
  F->HasLayer = false;
  F->LayerImg = QImage();
  F->Current = 0;
  if (image.isNull() || !whole.isValid() || whole.isEmpty()) whole = F->Pic.size();
  F->VP.SetPicture(whole.width(), whole.height());
  PictureChanged();
}

void TImageView::SetRaster(const QImage& image) {
  if (image.isNull()) return;
  F->Pic = image.convertToFormat(DisplayFormat(image));
  RequestPaint();
}

bool TImageView::WantsWholePicture() const {
  Sync();
  return F->Pic.width() < F->VP.PictureWidth() && F->VP.ScaledWidth() > F->Pic.width();
}

void TImageView::Blank() {
  AbortTransition();
  SetPicture(BlankPicture(), TPictureFacts());
}

const QImage& TImageView::Picture() const {
  return F->Pic;
}
const TPictureFacts& TImageView::Facts() const {
  return F->Facts;
}
int TImageView::PictureWidth() const {
  return F->VP.PictureWidth();
}
int TImageView::PictureHeight() const {
  return F->VP.PictureHeight();
}
bool TImageView::HasAlpha() const {
  return F->Pic.hasAlphaChannel();
}

void TImageView::PictureChanged() {
  Sync();
  ViewChanged();
  RequestPaint();
}

// ---- display ----

void TImageView::SetBackgroundColor(const QColor& c) {
  F->Background = c;
  RequestPaint();
}
QColor TImageView::BackgroundColor() const {
  return F->Background;
}

void TImageView::SetZoomFilter(TZoomFilter f) {
  F->Filter = f;
  RequestPaint();
}
TZoomFilter TImageView::ZoomFilter() const {
  return F->Filter;
}

void TImageView::SetFitting(bool enlargeSmall) {
  Sync();
  F->VP.SetFitting(enlargeSmall);
  if (F->VP.FitMode()) PictureChanged();
}

void TImageView::SetFitMode(bool on) {
  Sync();
  F->VP.SetFitMode(on);
  if (on) PictureChanged();
}
bool TImageView::FitMode() const {
  return F->VP.FitMode();
}

double TImageView::Zoom() const {
  Sync();
  return F->VP.Zoom();
}

void TImageView::SetZoom(double percent) {
  ZoomAt(percent, QPoint(width() / 2, height() / 2));
}

void TImageView::ZoomAt(double percent, QPoint at) {
  if (!std::isfinite(percent) || percent <= 0) return;
  Sync();
  const qreal d = Dpr();
  F->VP.ZoomAt(percent, {at.x() * d, at.y() * d});
  ViewChanged();
  RequestPaint();
}

QPoint TImageView::Scroll() const {
  Sync();
  return QPoint(int(F->VP.Scroll().X), int(F->VP.Scroll().Y));
}

void TImageView::SetScroll(QPoint p) {
  Sync();
  F->VP.SetScroll({double(p.x()), double(p.y())});
  ViewChanged();
  RequestPaint();
}

int TImageView::ViewWidthPx() const {
  return std::max(0, int(std::lround(width() * Dpr())));
}
int TImageView::ViewHeightPx() const {
  return std::max(0, int(std::lround(height() * Dpr())));
}

void TImageView::Sync() const {
  // A hidden widget gets its resize event only when shown: the geometry follows the
  // present size whenever it is asked for.
  const int w = ViewWidthPx(), h = ViewHeightPx();
  if (F->VP.ViewWidth() != w || F->VP.ViewHeight() != h) F->VP.SetView(w, h);
}

void TImageView::ViewChanged() {
  if (F->VP.Zoom() == F->ToldZoom && F->VP.Scroll() == F->ToldScroll) return;
  F->ToldZoom = F->VP.Zoom();
  F->ToldScroll = F->VP.Scroll();
  if (OnViewChange) GuardEvent("view change", OnViewChange);
}

QPointF TImageView::ScreenToPicture(QPointF viewPoint) const {
  Sync();
  const qreal d = Dpr();
  const TViewPoint p = F->VP.ScreenToPicture({viewPoint.x() * d, viewPoint.y() * d});
  return QPointF(p.X, p.Y);
}

QPointF TImageView::PictureToScreen(QPointF picturePoint) const {
  Sync();
  const qreal d = Dpr();
  const TViewPoint p = F->VP.PictureToScreen({picturePoint.x(), picturePoint.y()});
  return QPointF(p.X / d, p.Y / d);
}

QRect TImageView::PictureRect() const {
  Sync();
  const qreal d = Dpr();
  const TViewPoint o = F->VP.Origin();
  return QRectF(QPointF(o.X, o.Y) / d, QSizeF(F->VP.ScaledWidth(), F->VP.ScaledHeight()) / d)
      .toAlignedRect();
}

// ---- mouse ----

void TImageView::SetMouseMode(TMouseMode m) {
  F->Mode = m;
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
  if (!F->Dragging) setCursor(c);
}

void TImageView::SetCursorNumber(int n) {
  F->CursorNum = n;
  SetViewCursor(CursorOf(n));
}

int TImageView::CursorNumber() const {
  return F->Dragging ? crMyCloseHand : F->CursorNum;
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
      setCursor(CursorOf(crMyCloseHand));
    } else if (F->Mode == TMouseMode::SelectZoom) {
      F->Selecting = true;
      F->SelStart = pos;
      F->Sel = QRect(pos, QSize(1, 1));
      RequestPaint();
    }
  });
}

void TImageView::mouseMoveEvent(QMouseEvent* e) {
  GuardEvent("view mouse move", [&] {
    const QPoint pos = e->position().toPoint();
    if (F->Dragging) {
      if (F->Mode != TMouseMode::Pan || !(e->buttons() & Qt::LeftButton)) {
        F->Dragging = false;
        setCursor(F->Cursor);
        return;
      }
      const qreal d = Dpr();
      QPoint delta = pos - F->DragLast;
      F->DragLast = pos;
      const TViewPoint s = F->VP.Scroll();
      SetScroll(QPointF(s.X - delta.x() * d, s.Y - delta.y() * d).toPoint());
    } else if (F->Selecting) {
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
      QRect sel = F->Sel;
      F->Selecting = false;
      F->Sel = QRect();
      // Zoom so the dragged rectangle fills the view, its centre at the view's.
      Sync();
      const qreal d = Dpr();
      if (F->VP.ZoomToRect(sel.x() * d, sel.y() * d, sel.width() * d, sel.height() * d))
        ViewChanged();
      RequestPaint();
    }
  });
}

void TImageView::wheelEvent(QWheelEvent* e) {
  GuardEvent("view wheel", [&] {
    if (!F->Wheel) {
      e->ignore();
      return;
    }
    // One notch (120) zooms by a quarter; finer wheels in proportion.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches != 0) ZoomAt(Zoom() * std::pow(1.25, notches), e->position().toPoint());
    e->accept();
  });
}

// ---- layers ----

int TImageView::LayerCount() const {
  return F->HasLayer ? 2 : 1;
}

void TImageView::AddLayer(const QImage& bitmap, QPoint pos, double opacity) {
  F->HasLayer = true;
  F->LayerImg = bitmap.isNull() ? QImage(1, 1, QImage::Format_ARGB32)
                                : bitmap.convertToFormat(QImage::Format_ARGB32);
  if (bitmap.isNull()) F->LayerImg.fill(Qt::transparent);
  F->LayerPos = pos;
  F->LayerOpacity = std::clamp(opacity, 0.0, 1.0);
  F->Current = 1;
  RequestPaint();
}

void TImageView::RemoveLayer() {
  F->HasLayer = false;
  F->LayerImg = QImage();
  F->LayerScaled = QImage();
  F->Current = 0;
  RequestPaint();
}

void TImageView::SetCurrentLayer(int i) {
  F->Current = (i == 1 && F->HasLayer) ? 1 : 0;
}
int TImageView::CurrentLayer() const {
  return F->Current;
}

QImage& TImageView::LayerBitmap() {
  return F->Current == 1 ? F->LayerImg : F->Pic;
}

QPoint TImageView::LayerPosition() const {
  return F->Current == 1 ? F->LayerPos : QPoint(0, 0);
}

double TImageView::LayerOpacity() const {
  return F->Current == 1 ? F->LayerOpacity : 1.0;
}

void TImageView::SetLayerOpacity(double o) {
  if (F->Current != 1 || !std::isfinite(o)) return;
  F->LayerOpacity = std::clamp(o, 0.0, 1.0);
  RequestPaint();
}

static int Follow(int other, int newSide, int side) {
  return int(std::max<int64_t>(1, int64_t(other) * newSide / std::max(1, side)));
}

void TImageView::ResampleToWidth(int w, TZoomFilter f) {
  const QImage& img = LayerBitmap();
  if (w < 1 || img.isNull()) return;
  ResampleLayer(w, Follow(img.height(), w, img.width()), f);
}

void TImageView::ResampleToHeight(int h, TZoomFilter f) {
  const QImage& img = LayerBitmap();
  if (h < 1 || img.isNull()) return;
  ResampleLayer(Follow(img.width(), h, img.height()), h, f);
}

void TImageView::ResampleLayer(int w, int h, TZoomFilter f) {
  QImage& img = LayerBitmap();
  QImage scaled = img.scaled(w, h, Qt::IgnoreAspectRatio, ModeOf(f));
  if (scaled.isNull()) return;  // too large to allocate: the layer stays as it was
  img = std::move(scaled);
  if (F->Current == 0) {
    // The resampled picture is the whole picture from now on.
    Sync();
    F->VP.SetPicture(img.width(), img.height());
    PictureChanged();
  } else {
    RequestPaint();
  }
}

// ---- drawing ----

void TImageView::Draw(QPainter& p, bool withOverlay) {
  // Drawn at the pixels of the device painted on (the screen, or an image of any pixel
  // ratio); the geometry follows it while drawing.
  // (The engine's device, not p.device(): a widget rendered into an image reports the
  // widget.)
  const QPaintDevice* dev = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
  const qreal d = dev ? dev->devicePixelRatioF() : 1.0;
  struct TRestore {
    TState* S;
    ~TRestore() { S->PaintDpr = 0; }
  } restore{F.get()};
  F->PaintDpr = d;
  const int vw = ViewWidthPx(), vh = ViewHeightPx();
  Sync();  // the pixel ratio may differ from the last geometry's
  const QSize scaledSize(F->VP.ScaledWidth(), F->VP.ScaledHeight());
  const QPointF origin(F->VP.Origin().X, F->VP.Origin().Y);

  // The scaled copy: the whole picture at the zoom, or only the part in view when the
  // whole would be too large.
  const QRect all(QPoint(0, 0), scaledSize);
  QRect part = all;
  if (scaledSize != F->Pic.size() &&
      qint64(scaledSize.width()) * scaledSize.height() > kWholeCopyLimit)
    part = all.intersected(QRect((-origin).toPoint(), QSize(vw, vh)));
  if (F->Scaled.isNull() || F->ScaledKey != F->Pic.cacheKey() || F->ScaledSize != scaledSize ||
      F->ScaledPart != part || F->ScaledFilter != F->Filter || F->ScaledDpr != d) {
    F->Scaled = part.isEmpty() ? QImage() : ScalePart(F->Pic, scaledSize, part, F->Filter);
    if (!F->Scaled.isNull() && d != 1) F->Scaled.setDevicePixelRatio(d);
    F->ScaledKey = F->Pic.cacheKey();
    F->ScaledSize = scaledSize;
    F->ScaledPart = part;
    F->ScaledFilter = F->Filter;
    F->ScaledDpr = d;
  }

  const QRectF picRect((origin + QPointF(part.topLeft())) / d, QSizeF(part.size()) / d);
  const QRectF view(0, 0, vw / d, vh / d);
  if (F->Pic.hasAlphaChannel() || F->Scaled.isNull()) {
    p.fillRect(view, F->Background);
  } else {
    // Only the margins: the opaque picture covers the rest.
    const QRectF inner = picRect.intersected(view);
    const QRectF margins[] = {
        {0, 0, view.width(), inner.top()},
        {0, inner.bottom(), view.width(), view.height() - inner.bottom()},
        {0, inner.top(), inner.left(), inner.height()},
        {inner.right(), inner.top(), view.width() - inner.right(), inner.height()}};
    for (const QRectF& m : margins) {
      if (m.width() <= 0 || m.height() <= 0) continue;
      if (d == 1)
        p.fillRect(m.toRect(), F->Background);  // the integer path of the raster engine
      else
        p.fillRect(m, F->Background);
    }
  }
  if (!F->Scaled.isNull()) {
    if (d == 1)
      p.drawImage(picRect.topLeft().toPoint(), F->Scaled);
    else
      p.drawImage(picRect.topLeft(), F->Scaled);
  }

  if (F->HasLayer && !F->LayerImg.isNull() && F->LayerOpacity > 0) {
    const double z = F->VP.Zoom() / 100;
    const double lw = F->LayerImg.width() * z, lh = F->LayerImg.height() * z;
    const QPointF at((origin.x() + F->LayerPos.x() * z) / d,
                     (origin.y() + F->LayerPos.y() * z) / d);
    p.save();
    p.setOpacity(F->LayerOpacity);
    if (lw * lh > double(kWholeCopyLimit)) {
      // Too large to keep scaled: drawn through the painter, which only touches the
      // pixels in view.
      F->LayerScaled = QImage();
      p.setRenderHint(QPainter::SmoothPixmapTransform, F->Filter == TZoomFilter::Smooth);
      p.drawImage(QRectF(at, QSizeF(lw / d, lh / d)), F->LayerImg);
    } else {
      const QSize ls(std::max(1, int(std::lround(lw))), std::max(1, int(std::lround(lh))));
      if (F->LayerScaled.isNull() || F->LayerKey != F->LayerImg.cacheKey() ||
          F->LayerScaledSize != ls || F->LayerFilter != F->Filter || F->LayerDpr != d) {
        QImage src = F->LayerImg.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        F->LayerScaled =
            ls == src.size() ? src : src.scaled(ls, Qt::IgnoreAspectRatio, ModeOf(F->Filter));
        if (d != 1) F->LayerScaled.setDevicePixelRatio(d);
        F->LayerKey = F->LayerImg.cacheKey();
        F->LayerScaledSize = ls;
        F->LayerFilter = F->Filter;
        F->LayerDpr = d;
      }
      p.drawImage(at, F->LayerScaled);
    }
    p.restore();
  }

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
  const qreal d = Dpr();
  QImage out(std::max(1, ViewWidthPx()), std::max(1, ViewHeightPx()),
             QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(d);
  out.fill(F->Background);
  QPainter p(&out);
  const_cast<TImageView*>(this)->Draw(p, false);
  return out;
}

// ---- painting ----

void TImageView::LockPainting() {
  ++F->Locks;
}

void TImageView::UnlockPainting() {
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
    if (F->Trans->Running() && !F->Trans->Frame().isNull()) {
      p.drawImage(QPointF(0, 0), F->Trans->Frame());
    } else {
      Draw(p, true);
    }
  });
  if (OnAfterPaint) {
    p.save();
    GuardEvent("view after paint", [&] { OnAfterPaint(p); });
    p.restore();
  }
}

void TImageView::resizeEvent(QResizeEvent* e) {
  GuardEvent("view resize", [&] {
    if (F->Trans->Running()) AbortTransition();
    Sync();
    ViewChanged();
  });
  QWidget::resizeEvent(e);
}

// ---- transitions ----

void TImageView::PrepareTransition() {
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

void TImageView::SetClock(TClock* clock) {
  F->Trans->SetClock(clock);
}

qreal TImageView::Dpr() const {
  return F->PaintDpr > 0 ? F->PaintDpr : devicePixelRatioF();
}

}  // namespace qv
