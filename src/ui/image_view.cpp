#include "ui/image_view.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/window_timer.h"
#include "picture/picture_reader.h"
#include "ui/cursors.h"
#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"
#include "ui/window_timer_qt.h"

namespace qv {
namespace {

// A whole scaled copy is kept up to this many pixels (64 MB); past it only the part in
// view is scaled, again on each scroll. At 100 % the picture itself is the copy.
constexpr qint64 kWholeCopyLimit = 16LL * 1024 * 1024;
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 1000000;
constexpr int kFrameMs = 16;  // about 60 frames a second

// The monotonic clock the transitions use unless a test injects its own.
TClock& SteadyClock() {
  static TQtClock clock;
  return clock;
}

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
  // layer 0
  QImage Pic;
  TPictureFacts Facts;
  // layer 1
  bool HasLayer = false;
  QImage LayerImg;  // ARGB32
  QPoint LayerPos;
  double LayerOpacity = 1;
  int Current = 0;

  // display
  QColor Background = Qt::black;
  TZoomFilter Filter = TZoomFilter::Smooth;
  bool Enlarge = false;
  bool Fit = true;
  double Zoom = 100;
  QPointF ScrollPx;  // screen pixels, clamped

  // mouse
  TMouseMode Mode = TMouseMode::None;
  bool Wheel = true;
  bool Dragging = false;
  QPoint DragLast;
  bool Selecting = false;
  QPoint SelStart;
  QRect Sel;
  QCursor Cursor;
  TMouseCursor CursorNum = TMouseCursor::Default;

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

  // transitions
  TClock* Clock = nullptr;
  QTimer* FrameTimer = nullptr;
  bool Prepared = false;
  QImage From, To, Frame;
  bool Running = false;
  int Code = 0;
  int Duration = 1;
  int64_t Start = 0;
  uint32_t Seed = 0;

  QSize SizeAt;           // the view size (screen pixels) zoom and scroll were set for
  double ToldZoom = 100;  // zoom and scroll as OnViewChange last reported them
  QPointF ToldScroll;
  qreal PaintDpr = 0;  // while drawing: the pixel ratio of the device painted on

  TClock& ClockRef() { return Clock ? *Clock : SteadyClock(); }
};

// ---- construction ----

TImageView::TImageView(QWidget* parent) : QWidget(parent), F(std::make_unique<TState>()) {
  F->Pic = BlankPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  F->FrameTimer = new QTimer(this);
  F->FrameTimer->setTimerType(Qt::PreciseTimer);
  F->FrameTimer->setInterval(kFrameMs);
  connect(F->FrameTimer, &QTimer::timeout, this,
          [this] { GuardEvent("frame", [this] { TransitionTick(); }); });
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

TImageView::~TImageView() = default;

// ---- picture ----

bool TImageView::LoadPicture(const TBytes& stream) {
  TPicture pic = ReadPicture(stream);
  if (!pic.Facts.Decoded || pic.Image.isNull()) {
    Blank();
    F->Facts = pic.Facts;
    return false;
  }
  SetPicture(pic.Image, pic.Facts);
  return true;
}

void TImageView::SetPicture(const QImage& image, const TPictureFacts& facts) {
  if (F->Running) AbortTransition();
  F->Pic = image.isNull() ? BlankPicture() : image;
  F->Pic = F->Pic.convertToFormat(DisplayFormat(F->Pic));
  F->Facts = facts;
  F->HasLayer = false;
  F->LayerImg = QImage();
  F->Current = 0;
  PictureChanged();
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
  return F->Pic.width();
}
int TImageView::PictureHeight() const {
  return F->Pic.height();
}
bool TImageView::HasAlpha() const {
  return F->Pic.hasAlphaChannel();
}

void TImageView::PictureChanged() {
  if (F->Fit)
    ApplyFit();
  else
    SetZoomScroll(F->Zoom, F->ScrollPx);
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
  F->Enlarge = enlargeSmall;
  if (F->Fit) PictureChanged();
}

void TImageView::SetFitMode(bool on) {
  F->Fit = on;
  if (on) PictureChanged();
}
bool TImageView::FitMode() const {
  return F->Fit;
}

double TImageView::Zoom() const {
  Sync();
  return F->Zoom;
}

void TImageView::SetZoom(double percent) {
  ZoomAt(percent, QPoint(width() / 2, height() / 2));
}

void TImageView::ZoomAt(double percent, QPoint at) {
  if (!std::isfinite(percent) || percent <= 0) return;
  percent = std::clamp(percent, kMinZoom, kMaxZoom);
  Sync();
  F->Fit = false;
  const qreal d = Dpr();
  QPointF pic = ScreenToPicture(QPointF(at));
  // The picture point under 'at' stays there: its scaled position minus 'at'.
  QPointF scroll(pic.x() * percent / 100 - at.x() * d, pic.y() * percent / 100 - at.y() * d);
  SetZoomScroll(percent, scroll);
  ViewChanged();
  RequestPaint();
}

QPoint TImageView::Scroll() const {
  Sync();
  return F->ScrollPx.toPoint();
}

void TImageView::SetScroll(QPoint p) {
  Sync();
  SetZoomScroll(F->Zoom, QPointF(p));
  ViewChanged();
  RequestPaint();
}

int TImageView::ViewWidthPx() const {
  return std::max(0, int(std::lround(width() * Dpr())));
}
int TImageView::ViewHeightPx() const {
  return std::max(0, int(std::lround(height() * Dpr())));
}

namespace {
struct TGeometry {
  QSize Scaled;    // the picture at the zoom, screen pixels
  QPointF Origin;  // where its top left lies in the view, screen pixels
};
}  // namespace

static TGeometry GeometryOf(const QImage& pic, double zoom, QPointF scroll, int vw, int vh) {
  TGeometry g;
  const double z = zoom / 100;
  g.Scaled = QSize(std::max(1, int(std::lround(std::min(pic.width() * z, 1e9)))),
                   std::max(1, int(std::lround(std::min(pic.height() * z, 1e9)))));
  g.Origin.setX(g.Scaled.width() <= vw ? (vw - g.Scaled.width()) / 2 : -scroll.x());
  g.Origin.setY(g.Scaled.height() <= vh ? (vh - g.Scaled.height()) / 2 : -scroll.y());
  return g;
}

void TImageView::SetZoomScroll(double percent, QPointF scroll) {
  F->Zoom = percent;
  const double z = percent / 100;
  const double sw = std::max(1.0, std::round(F->Pic.width() * z));
  const double sh = std::max(1.0, std::round(F->Pic.height() * z));
  const double maxX = std::max(0.0, sw - ViewWidthPx());
  const double maxY = std::max(0.0, sh - ViewHeightPx());
  if (!std::isfinite(scroll.x())) scroll.setX(0);
  if (!std::isfinite(scroll.y())) scroll.setY(0);
  F->ScrollPx = QPointF(std::round(std::clamp(scroll.x(), 0.0, maxX)),
                        std::round(std::clamp(scroll.y(), 0.0, maxY)));
  F->SizeAt = QSize(ViewWidthPx(), ViewHeightPx());
}

void TImageView::Sync() const {
  // A hidden widget gets its resize event only when shown: the geometry follows the
  // present size whenever it is asked for.
  if (F->SizeAt == QSize(ViewWidthPx(), ViewHeightPx())) return;
  auto* self = const_cast<TImageView*>(this);
  if (F->Fit)
    self->ApplyFit();
  else
    self->SetZoomScroll(F->Zoom, F->ScrollPx);
}

void TImageView::ApplyFit() {
  const double vw = ViewWidthPx(), vh = ViewHeightPx();
  const double pw = F->Pic.width(), ph = F->Pic.height();
  double zoom = 100;
  if (vw >= 1 && vh >= 1 && (pw > vw || ph > vh || F->Enlarge))
    zoom = 100 * std::min(vw / pw, vh / ph);
  SetZoomScroll(std::clamp(zoom, kMinZoom, kMaxZoom), QPointF(0, 0));
}

void TImageView::ViewChanged() {
  if (F->Zoom == F->ToldZoom && F->ScrollPx == F->ToldScroll) return;
  F->ToldZoom = F->Zoom;
  F->ToldScroll = F->ScrollPx;
  if (OnViewChange) GuardEvent("view change", OnViewChange);
}

QPointF TImageView::ScreenToPicture(QPointF viewPoint) const {
  Sync();
  const qreal d = Dpr();
  TGeometry g = GeometryOf(F->Pic, F->Zoom, F->ScrollPx, ViewWidthPx(), ViewHeightPx());
  const double z = F->Zoom / 100;
  return QPointF((viewPoint.x() * d - g.Origin.x()) / z, (viewPoint.y() * d - g.Origin.y()) / z);
}

QPointF TImageView::PictureToScreen(QPointF picturePoint) const {
  Sync();
  const qreal d = Dpr();
  TGeometry g = GeometryOf(F->Pic, F->Zoom, F->ScrollPx, ViewWidthPx(), ViewHeightPx());
  const double z = F->Zoom / 100;
  return QPointF((g.Origin.x() + picturePoint.x() * z) / d,
                 (g.Origin.y() + picturePoint.y() * z) / d);
}

QRect TImageView::PictureRect() const {
  Sync();
  const qreal d = Dpr();
  TGeometry g = GeometryOf(F->Pic, F->Zoom, F->ScrollPx, ViewWidthPx(), ViewHeightPx());
  return QRectF(g.Origin / d, QSizeF(g.Scaled) / d).toAlignedRect();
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
      SetScroll((F->ScrollPx - QPointF(delta) * d).toPoint());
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
      if (sel.width() > 2 && sel.height() > 2) {
        // Zoom so the dragged rectangle fills the view, its centre at the view's.
        const double factor =
            std::min(double(width()) / sel.width(), double(height()) / sel.height());
        const double percent = std::clamp(F->Zoom * factor, kMinZoom, kMaxZoom);
        QPointF centre = ScreenToPicture(QRectF(sel).center());
        F->Fit = false;
        const double nz = percent / 100;
        SetZoomScroll(percent, QPointF(centre.x() * nz - ViewWidthPx() / 2.0,
                                       centre.y() * nz - ViewHeightPx() / 2.0));
        ViewChanged();
      }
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
    if (notches != 0) ZoomAt(F->Zoom * std::pow(1.25, notches), e->position().toPoint());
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

void TImageView::SetLayerPosition(QPoint p) {
  if (F->Current != 1) return;  // layer 0 always lies at the origin
  F->LayerPos = p;
  RequestPaint();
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
  if (F->Current == 0)
    PictureChanged();
  else
    RequestPaint();
}

void TImageView::MakeTransparent(QRgb c) {
  QImage& img = LayerBitmap();
  if (img.isNull()) return;
  const QImage::Format keep =
      F->Current == 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
  QImage work = img.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = c & 0x00FFFFFF;
  for (int y = 0; y < work.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(work.scanLine(y));
    for (int x = 0; x < work.width(); ++x)
      if ((line[x] & 0x00FFFFFF) == key) line[x] = 0;
  }
  img = work.convertToFormat(keep);
  RequestPaint();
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
  if (F->Fit) ApplyFit();  // the pixel ratio may differ from the last fit's
  TGeometry g = GeometryOf(F->Pic, F->Zoom, F->ScrollPx, vw, vh);

  // The scaled copy: the whole picture at the zoom, or only the part in view when the
  // whole would be too large.
  const QRect all(QPoint(0, 0), g.Scaled);
  QRect part = all;
  if (g.Scaled != F->Pic.size() && qint64(g.Scaled.width()) * g.Scaled.height() > kWholeCopyLimit)
    part = all.intersected(QRect((-g.Origin).toPoint(), QSize(vw, vh)));
  if (F->Scaled.isNull() || F->ScaledKey != F->Pic.cacheKey() || F->ScaledSize != g.Scaled ||
      F->ScaledPart != part || F->ScaledFilter != F->Filter || F->ScaledDpr != d) {
    F->Scaled = part.isEmpty() ? QImage() : ScalePart(F->Pic, g.Scaled, part, F->Filter);
    if (!F->Scaled.isNull() && d != 1) F->Scaled.setDevicePixelRatio(d);
    F->ScaledKey = F->Pic.cacheKey();
    F->ScaledSize = g.Scaled;
    F->ScaledPart = part;
    F->ScaledFilter = F->Filter;
    F->ScaledDpr = d;
  }

  const QRectF picRect((g.Origin + QPointF(part.topLeft())) / d, QSizeF(part.size()) / d);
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
    const double z = F->Zoom / 100;
    const double lw = F->LayerImg.width() * z, lh = F->LayerImg.height() * z;
    const QPointF at((g.Origin.x() + F->LayerPos.x() * z) / d,
                     (g.Origin.y() + F->LayerPos.y() * z) / d);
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
    if (F->Running && !F->Frame.isNull()) {
      p.drawImage(QPointF(0, 0), F->Frame);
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
    if (F->Running) AbortTransition();
    if (F->Fit)
      ApplyFit();
    else
      SetZoomScroll(F->Zoom, F->ScrollPx);
    ViewChanged();
  });
  QWidget::resizeEvent(e);
}

// ---- transitions ----

void TImageView::PrepareTransition() {
  F->From = F->Running && !F->Frame.isNull() ? F->Frame : Composition();
  F->Prepared = true;
}

void TImageView::RunTransition(int code, int durationMs) {
  if (F->Running) {
    F->Running = false;
    F->FrameTimer->stop();
  }
  QImage to = Composition();
  if (!F->Prepared || F->From.size() != to.size() ||
      F->From.devicePixelRatio() != to.devicePixelRatio()) {
    // Nothing captured, or the view changed size since: the new picture at once.
    F->Prepared = false;
    F->From = QImage();
    RequestPaint();
    return;
  }
  F->Prepared = false;
  F->To = std::move(to);
  F->Code = code;
  F->Duration = std::max(1, durationMs);
  F->Start = F->ClockRef().NowMs();
  F->Seed = QRandomGenerator::global()->generate();
  F->Frame = F->From;
  F->Running = true;
  F->FrameTimer->start();
  RequestPaint();
}

void TImageView::TransitionTick() {
  if (!F->Running) return;
  const double progress = double(F->ClockRef().NowMs() - F->Start) / F->Duration;
  if (progress >= 1) {
    AbortTransition();  // the end frame is the composition itself
    return;
  }
  RenderEffectFrame(F->Code, F->From, F->To, std::max(0.0, progress), F->Seed, F->Frame);
  F->Frame.setDevicePixelRatio(F->To.devicePixelRatio());
  RequestPaint();
}

bool TImageView::TransitionRunning() const {
  return F->Running;
}

void TImageView::AbortTransition() {
  F->FrameTimer->stop();
  if (!F->Running) return;
  F->Running = false;
  F->From = F->To = F->Frame = QImage();
  RequestPaint();
}

void TImageView::SetClock(TClock* clock) {
  F->Clock = clock;
}

qreal TImageView::Dpr() const {
  return F->PaintDpr > 0 ? F->PaintDpr : devicePixelRatioF();
}

}  // namespace qv
