#include "compose/picture_canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "picture/picture_reader.h"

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

int Follow(int other, int newSide, int side) {
  return int(std::max<int64_t>(1, int64_t(other) * newSide / std::max(1, side)));
}

}  // namespace

TPictureCanvas::TPictureCanvas() {
  FPic = BlankPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TPictureCanvas::Changed() const {
  if (OnChange) OnChange();
}

// ---- the area drawn on ----

void TPictureCanvas::SetView(QSize logical, qreal ratio) {
  FLogical = logical.expandedTo(QSize(0, 0));
  FRatio = ratio > 0 ? ratio : 1;
  const int w = ViewWidthPx(), h = ViewHeightPx();
  if (FVP.ViewWidth() != w || FVP.ViewHeight() != h) FVP.SetView(w, h);
}

int TPictureCanvas::ViewWidthPx() const {
  return std::max(0, int(std::lround(FLogical.width() * FRatio)));
}
int TPictureCanvas::ViewHeightPx() const {
  return std::max(0, int(std::lround(FLogical.height() * FRatio)));
}

// ---- picture ----

void TPictureCanvas::SetPicture(const QImage& image, const TPictureFacts& facts, QSize whole) {
  FPic = image.isNull() ? BlankPicture() : image;
  FPic = FPic.convertToFormat(DisplayFormat(FPic));
  FFacts = facts;
  FHasLayer = false;
  FLayerImg = QImage();
  FCurrent = 0;
  FMotion.reset();
  if (image.isNull() || !whole.isValid() || whole.isEmpty()) whole = FPic.size();
  FVP.SetPicture(whole.width(), whole.height());
  PictureChanged();
}

void TPictureCanvas::SetRaster(const QImage& image) {
  if (image.isNull()) return;
  FPic = image.convertToFormat(DisplayFormat(image));
  Changed();
}

void TPictureCanvas::Blank() {
  SetPicture(BlankPicture(), TPictureFacts());
}

bool TPictureCanvas::WantsWholePicture() const {
  return FPic.width() < FVP.PictureWidth() && FVP.ScaledWidth() > FPic.width();
}

void TPictureCanvas::PictureChanged() {
  if (OnGeometry) OnGeometry();
  Changed();
}

// ---- display ----

void TPictureCanvas::SetBackgroundColor(const QColor& c) {
  FBackground = c;
  Changed();
}

void TPictureCanvas::SetZoomFilter(TZoomFilter f) {
  FFilter = f;
  Changed();
}

void TPictureCanvas::SetFitting(bool enlargeSmall) {
  FVP.SetFitting(enlargeSmall);
  if (FVP.FitMode()) PictureChanged();
}

void TPictureCanvas::SetFitMode(bool on) {
  FVP.SetFitMode(on);
  if (on) PictureChanged();
}

// ---- motion ----

void TPictureCanvas::SetMotion(const std::optional<TMotionRect>& part) {
  if (part == FMotion) return;
  FMotion = part;
  Changed();
}

// ---- layers ----

void TPictureCanvas::AddLayer(const QImage& bitmap, QPoint pos, double opacity) {
  FHasLayer = true;
  FLayerImg = bitmap.isNull() ? QImage(1, 1, QImage::Format_ARGB32)
                              : bitmap.convertToFormat(QImage::Format_ARGB32);
  if (bitmap.isNull()) FLayerImg.fill(Qt::transparent);
  FLayerPos = pos;
  FLayerOpacity = std::clamp(opacity, 0.0, 1.0);
  FCurrent = 1;
  Changed();
}

void TPictureCanvas::RemoveLayer() {
  FHasLayer = false;
  FLayerImg = QImage();
  FLayerScaled = QImage();
  FCurrent = 0;
  Changed();
}

void TPictureCanvas::SetCurrentLayer(int i) {
  FCurrent = (i == 1 && FHasLayer) ? 1 : 0;
}

QImage& TPictureCanvas::LayerBitmap() {
  return FCurrent == 1 ? FLayerImg : FPic;
}

QPoint TPictureCanvas::LayerPosition() const {
  return FCurrent == 1 ? FLayerPos : QPoint(0, 0);
}

double TPictureCanvas::LayerOpacity() const {
  return FCurrent == 1 ? FLayerOpacity : 1.0;
}

void TPictureCanvas::SetLayerOpacity(double o) {
  if (FCurrent != 1 || !std::isfinite(o)) return;
  FLayerOpacity = std::clamp(o, 0.0, 1.0);
  Changed();
}

void TPictureCanvas::ResampleToWidth(int w, TZoomFilter f) {
  const QImage& img = LayerBitmap();
  if (w < 1 || img.isNull()) return;
  ResampleLayer(w, Follow(img.height(), w, img.width()), f);
}

void TPictureCanvas::ResampleToHeight(int h, TZoomFilter f) {
  const QImage& img = LayerBitmap();
  if (h < 1 || img.isNull()) return;
  ResampleLayer(Follow(img.width(), h, img.height()), h, f);
}

void TPictureCanvas::ResampleLayer(int w, int h, TZoomFilter f) {
  QImage& img = LayerBitmap();
  QImage scaled = img.scaled(w, h, Qt::IgnoreAspectRatio, ModeOf(f));
  if (scaled.isNull()) return;  // too large to allocate: the layer stays as it was
  img = std::move(scaled);
  if (FCurrent == 0) {
    // The resampled picture is the whole picture from now on.
    FVP.SetPicture(img.width(), img.height());
    PictureChanged();
  } else {
    Changed();
  }
}

// ---- drawing ----

void TPictureCanvas::Draw(QPainter& p, qreal d) {
  // The geometry follows the ratio of the device painted on while drawing.
  if (d <= 0) d = 1;
  if (d != FRatio) SetView(FLogical, d);
  const int vw = ViewWidthPx(), vh = ViewHeightPx();
  const QSize scaledSize(FVP.ScaledWidth(), FVP.ScaledHeight());
  const QPointF origin(FVP.Origin().X, FVP.Origin().Y);

  // The scaled copy: the whole picture at the zoom, or only the part in view when the
  // whole would be too large.
  const QRect all(QPoint(0, 0), scaledSize);
  QRect part = all;
  if (scaledSize != FPic.size() &&
      qint64(scaledSize.width()) * scaledSize.height() > kWholeCopyLimit)
    part = all.intersected(QRect((-origin).toPoint(), QSize(vw, vh)));
  if (!FMotion && (FScaled.isNull() || FScaledKey != FPic.cacheKey() || FScaledSize != scaledSize ||
                   FScaledPart != part || FScaledFilter != FFilter || FScaledDpr != d)) {
    FScaled = part.isEmpty() ? QImage() : ScalePart(FPic, scaledSize, part, FFilter);
    if (!FScaled.isNull() && d != 1) FScaled.setDevicePixelRatio(d);
    FScaledKey = FPic.cacheKey();
    FScaledSize = scaledSize;
    FScaledPart = part;
    FScaledFilter = FFilter;
    FScaledDpr = d;
  }

  const QRectF picRect((origin + QPointF(part.topLeft())) / d, QSizeF(part.size()) / d);
  const QRectF view(0, 0, vw / d, vh / d);
  if (FMotion) {
    DrawMoving(p, QRectF(origin / d, QSizeF(scaledSize) / d), view);
  } else if (FPic.hasAlphaChannel() || FScaled.isNull()) {
    p.fillRect(view, FBackground);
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
        p.fillRect(m.toRect(), FBackground);  // the integer path of the raster engine
      else
        p.fillRect(m, FBackground);
    }
  }
  if (!FMotion && !FScaled.isNull()) {
    if (d == 1)
      p.drawImage(picRect.topLeft().toPoint(), FScaled);
    else
      p.drawImage(picRect.topLeft(), FScaled);
  }

  if (FHasLayer && !FLayerImg.isNull() && FLayerOpacity > 0) {
    const double z = FVP.Zoom() / 100;
    const double lw = FLayerImg.width() * z, lh = FLayerImg.height() * z;
    const QPointF at((origin.x() + FLayerPos.x() * z) / d, (origin.y() + FLayerPos.y() * z) / d);
    p.save();
    p.setOpacity(FLayerOpacity);
    if (lw * lh > double(kWholeCopyLimit)) {
      // Too large to keep scaled: drawn through the painter, which only touches the
      // pixels in view.
      FLayerScaled = QImage();
      p.setRenderHint(QPainter::SmoothPixmapTransform, FFilter == TZoomFilter::Smooth);
      p.drawImage(QRectF(at, QSizeF(lw / d, lh / d)), FLayerImg);
    } else {
      const QSize ls(std::max(1, int(std::lround(lw))), std::max(1, int(std::lround(lh))));
      if (FLayerScaled.isNull() || FLayerKey != FLayerImg.cacheKey() || FLayerScaledSize != ls ||
          FLayerFilter != FFilter || FLayerDpr != d) {
        QImage src = FLayerImg.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        FLayerScaled =
            ls == src.size() ? src : src.scaled(ls, Qt::IgnoreAspectRatio, ModeOf(FFilter));
        if (d != 1) FLayerScaled.setDevicePixelRatio(d);
        FLayerKey = FLayerImg.cacheKey();
        FLayerScaledSize = ls;
        FLayerFilter = FFilter;
        FLayerDpr = d;
      }
      p.drawImage(at, FLayerScaled);
    }
    p.restore();
  }
}

void TPictureCanvas::DrawMoving(QPainter& p, const QRectF& place, const QRectF& view) {
  // The part is drawn into the place the still picture takes, through the painter's
  // transform: positions and sizes keep their fractions of a pixel, so a slow pan moves
  // by less than a pixel from frame to frame instead of jumping a whole one.
  const TMotionRect& m = *FMotion;
  const QRectF source(m.X * FPic.width(), m.Y * FPic.height(), m.W * FPic.width(),
                      m.H * FPic.height());
  const QRectF inner = place.intersected(view);
  const QRectF margins[] = {
      {0, 0, view.width(), inner.top()},
      {0, inner.bottom(), view.width(), view.height() - inner.bottom()},
      {0, inner.top(), inner.left(), inner.height()},
      {inner.right(), inner.top(), view.width() - inner.right(), inner.height()}};
  if (FPic.hasAlphaChannel()) {
    p.fillRect(view, FBackground);
  } else {
    for (const QRectF& r : margins)
      if (r.width() > 0 && r.height() > 0) p.fillRect(r, FBackground);
  }
  // Qt rounds a drawing that is only moved (a scale of exactly 1) to whole pixels; a
  // scale off by a millionth (two thousandths of a pixel across 2000) keeps it filtered
  // at its fraction of a pixel.
  QRectF target = place;
  auto nudge = [](double scale) { return std::abs(scale - 1) < 1e-6 ? 1 + 1e-6 : scale; };
  target.setWidth(source.width() * nudge(place.width() / source.width()));
  target.setHeight(source.height() * nudge(place.height() / source.height()));
  p.save();
  p.setClipRect(place, Qt::IntersectClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform, FFilter == TZoomFilter::Smooth);
  p.drawImage(target, FPic, source);
  p.restore();
}

QImage TPictureCanvas::Composition() {
  QImage out;
  Compose(out);
  return out;
}

void TPictureCanvas::Compose(QImage& out) {
  const QSize size(std::max(1, ViewWidthPx()), std::max(1, ViewHeightPx()));
  // An image of the right size that nothing else holds is drawn over in place.
  if (out.size() != size || out.format() != QImage::Format_ARGB32_Premultiplied ||
      !out.isDetached())
    out = QImage(size, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(FRatio);
  out.fill(FBackground);
  QPainter p(&out);
  Draw(p, FRatio);
}

}  // namespace qv
