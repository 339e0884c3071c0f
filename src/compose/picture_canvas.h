// The picture canvas: what an image view shows, free of any widget. The slideshow's
// screen, the browser's picture and the frames of a show made into a video are all
// drawn by it, so fitting, scaling and the caption layer are worked out once.
//
// Layer 0 is the picture (an upright QImage from the picture source, with its facts kept
// for the caption and the information panel). It may be a reduced copy of a larger
// picture (the screen-sized decode that comes first): zoom, scroll and coordinates
// always measure the whole picture, and SetRaster swaps in the whole one when it
// arrives without moving anything. Layer 1, when present, is a bitmap with a per-pixel
// alpha, a position in picture pixels and an overall opacity, drawn over layer 0.
//
// The arithmetic of fitting, zooming and scrolling is the viewport's (view/viewport.h).
// The canvas draws at the device pixels of what it paints on; the scaled copy for the
// present zoom and size is made once per change, not per paint.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <functional>
#include <optional>

#include "app/picture_facts.h"
#include "app/slide_motion.h"
#include "view/viewport.h"

class QPainter;

namespace qv {

enum class TZoomFilter { None, Smooth };

class TPictureCanvas {
 public:
  TPictureCanvas();

  // ---- the area drawn on ----
  // Its size in logical pixels and their device pixel ratio: the viewport measures
  // size * ratio screen pixels.
  void SetView(QSize logical, qreal ratio = 1);
  QSize ViewSize() const { return FLogical; }
  qreal DevicePixelRatio() const { return FRatio; }
  int ViewWidthPx() const;
  int ViewHeightPx() const;
  const TViewport& Viewport() const { return FVP; }
  TViewport& Viewport() { return FVP; }

  // ---- picture (layer 0) ----
  // Shows a decoded picture with its facts; removes layer 1. whole: the size of the
  // whole picture when image is a reduced copy of it (invalid: image is the whole).
  void SetPicture(const QImage& image, const TPictureFacts& facts, QSize whole = QSize());
  // Replaces the pixels of the picture by a sharper copy of the same picture.
  void SetRaster(const QImage& image);
  // The blank picture (1 x 1).
  void Blank();
  const QImage& Picture() const { return FPic; }
  const TPictureFacts& Facts() const { return FFacts; }
  int PictureWidth() const { return FVP.PictureWidth(); }
  int PictureHeight() const { return FVP.PictureHeight(); }
  bool HasAlpha() const { return FPic.hasAlphaChannel(); }
  // The pixels held are fewer than the present zoom shows.
  bool WantsWholePicture() const;

  // ---- display ----
  void SetBackgroundColor(const QColor& c);
  QColor BackgroundColor() const { return FBackground; }
  void SetZoomFilter(TZoomFilter f);
  TZoomFilter ZoomFilter() const { return FFilter; }
  // Fitting: reduce large pictures always; enlarge small ones only when enlarge is on.
  void SetFitting(bool enlargeSmall);
  // Fit mode on: the picture is shown fitted and centred (zoom follows the view size).
  void SetFitMode(bool on);
  bool FitMode() const { return FVP.FitMode(); }

  // ---- motion ----
  // The part of the picture to show (fractions of it) in the place the fitted picture
  // takes, drawn with sub-pixel precision (smoothly filtered when the filter is); none:
  // the picture as the viewport places it. Layer 1 stays where it is.
  void SetMotion(const std::optional<TMotionRect>& part);
  const std::optional<TMotionRect>& Motion() const { return FMotion; }

  // ---- layers ----
  int LayerCount() const { return FHasLayer ? 2 : 1; }
  // Adds layer 1 (replacing one that is there) and makes it current.
  void AddLayer(const QImage& bitmap, QPoint pos, double opacity);
  void RemoveLayer();  // removes layer 1; layer 0 is current again
  void SetCurrentLayer(int i);
  int CurrentLayer() const { return FCurrent; }
  // The bitmap of the current layer: layer 1's is ARGB32 (not premultiplied); layer 0's
  // is the picture as the canvas keeps it (RGB32, or ARGB32_Premultiplied with alpha).
  // Changes made through it show at the next paint.
  QImage& LayerBitmap();
  QPoint LayerPosition() const;
  double LayerOpacity() const;  // 0 ... 1
  void SetLayerOpacity(double o);
  // Resamples the current layer's picture to a new width (or height), the other side
  // following as other * new / this in integer arithmetic, at least 1. A size too large
  // to allocate leaves it as it was.
  void ResampleToWidth(int w, TZoomFilter f);
  void ResampleToHeight(int h, TZoomFilter f);

  // ---- drawing ----
  // Draws the background, the picture and layer 1 at the device's pixel ratio ratio
  // (the geometry follows it while drawing).
  void Draw(QPainter& p, qreal ratio);
  // Layer 1 over layer 0 on the background, at the view's size in device pixels.
  QImage Composition();
  // The same into out, drawn over in place when out has the size and nothing else holds
  // it (a frame drawn again and again allocates nothing).
  void Compose(QImage& out);

  // Called when what the canvas shows changes (a repaint is due).
  std::function<void()> OnChange;
  // Called when the picture or its geometry changes (zoom and scroll may have moved).
  std::function<void()> OnGeometry;

 private:
  void Changed() const;
  void PictureChanged();
  void ResampleLayer(int w, int h, TZoomFilter f);
  // Draws the moving part of the picture into place (the still picture's place) and the
  // background around it.
  void DrawMoving(QPainter& p, const QRectF& place, const QRectF& view);

  // layer 0: the pixels held (possibly a reduced copy); the viewport knows the whole size
  QImage FPic;
  TPictureFacts FFacts;
  TViewport FVP;
  QSize FLogical;
  qreal FRatio = 1;
  // layer 1
  bool FHasLayer = false;
  QImage FLayerImg;  // ARGB32
  QPoint FLayerPos;
  double FLayerOpacity = 1;
  int FCurrent = 0;
  std::optional<TMotionRect> FMotion;
  // display
  QColor FBackground = Qt::black;
  TZoomFilter FFilter = TZoomFilter::Smooth;

  // scaled copies (one per change, not per paint)
  QImage FScaled;
  qint64 FScaledKey = 0;
  QSize FScaledSize;
  QRect FScaledPart;
  TZoomFilter FScaledFilter = TZoomFilter::Smooth;
  qreal FScaledDpr = 0;
  QImage FLayerScaled;
  qint64 FLayerKey = 0;
  QSize FLayerScaledSize;
  TZoomFilter FLayerFilter = TZoomFilter::Smooth;
  qreal FLayerDpr = 0;
};

}  // namespace qv
