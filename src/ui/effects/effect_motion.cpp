// The effects that move or scale the pictures: pushes, slides, zooms, stretches,
// folds and splits. Moved pictures are copied as shifted rows; scaled ones are drawn
// with the nearest-pixel filter: no smooth rescale per frame.
#include <cmath>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"

namespace qv::fx {
namespace {

// A rectangle of w x h at an anchor: 0 the centre, 1 + a TCorner that corner.
QRectF Anchored(const TFrame& f, int anchor, double w, double h) {
  const int corner = anchor - 1;
  double x = (f.W - w) / 2, y = (f.H - h) / 2;
  if (anchor > 0) {
    x = (corner & 1) ? f.W - w : 0;
    y = (corner & 2) ? f.H - h : 0;
  }
  return QRectF(x, y, w, h);
}

}  // namespace

void RenderPush(const TFrame& f, int edge) {
  const int nx = Round(f.P * f.W), ny = Round(f.P * f.H);
  switch (edge) {
    case EdgeLeft:
      CopyShifted(f.Out, f.To, nx - f.W, 0);
      CopyShifted(f.Out, f.From, nx, 0);
      break;
    case EdgeRight:
      CopyShifted(f.Out, f.To, f.W - nx, 0);
      CopyShifted(f.Out, f.From, -nx, 0);
      break;
    case EdgeTop:
      CopyShifted(f.Out, f.To, 0, ny - f.H);
      CopyShifted(f.Out, f.From, 0, ny);
      break;
    default:
      CopyShifted(f.Out, f.To, 0, f.H - ny);
      CopyShifted(f.Out, f.From, 0, -ny);
      break;
  }
}

void RenderSlideIn(const TFrame& f, int direction) {
  int mx, my;
  DirectionVector(direction, mx, my);
  const int nx = Round(f.P * f.W), ny = Round(f.P * f.H);
  CopyAll(f.Out, f.From);
  CopyShifted(f.Out, f.To, mx * (nx - f.W), my * (ny - f.H));
}

void RenderSlideOut(const TFrame& f, int direction) {
  int mx, my;
  DirectionVector(direction, mx, my);
  const int nx = Round(f.P * f.W), ny = Round(f.P * f.H);
  CopyAll(f.Out, f.To);
  CopyShifted(f.Out, f.From, mx * nx, my * ny);
}

void RenderZoomIn(const TFrame& f, int anchor) {
  CopyAll(f.Out, f.From);
  DrawScaled(f.Out, f.To, Anchored(f, anchor, f.P * f.W, f.P * f.H));
}

void RenderZoomOut(const TFrame& f, int anchor) {
  CopyAll(f.Out, f.To);
  DrawScaled(f.Out, f.From, Anchored(f, anchor, (1 - f.P) * f.W, (1 - f.P) * f.H));
}

void RenderSqueeze(const TFrame& f, int edge) {
  // The new picture stretches in from the edge while the old one is squeezed into
  // what is left; together they always fill the frame.
  const int nx = Round(f.P * f.W), ny = Round(f.P * f.H);
  switch (edge) {
    case EdgeLeft:
      DrawScaled(f.Out, f.To, QRectF(0, 0, nx, f.H));
      DrawScaled(f.Out, f.From, QRectF(nx, 0, f.W - nx, f.H));
      break;
    case EdgeRight:
      DrawScaled(f.Out, f.From, QRectF(0, 0, f.W - nx, f.H));
      DrawScaled(f.Out, f.To, QRectF(f.W - nx, 0, nx, f.H));
      break;
    case EdgeTop:
      DrawScaled(f.Out, f.To, QRectF(0, 0, f.W, ny));
      DrawScaled(f.Out, f.From, QRectF(0, ny, f.W, f.H - ny));
      break;
    default:
      DrawScaled(f.Out, f.From, QRectF(0, 0, f.W, f.H - ny));
      DrawScaled(f.Out, f.To, QRectF(0, f.H - ny, f.W, ny));
      break;
  }
}

void RenderStretchCentre(const TFrame& f, int vertical) {
  CopyAll(f.Out, f.From);
  if (vertical)
    DrawScaled(f.Out, f.To, QRectF(0, (f.H - f.P * f.H) / 2, f.W, f.P * f.H));
  else
    DrawScaled(f.Out, f.To, QRectF((f.W - f.P * f.W) / 2, 0, f.P * f.W, f.H));
}

void RenderFold(const TFrame& f, int upwards) {
  // The old picture is squeezed towards the edge, uncovering the new one in place.
  CopyAll(f.Out, f.To);
  if (upwards)
    DrawScaled(f.Out, f.From, QRectF(0, 0, f.W, (1 - f.P) * f.H));
  else
    DrawScaled(f.Out, f.From, QRectF(0, 0, (1 - f.P) * f.W, f.H));
}

void RenderSplitSlide(const TFrame& f, int vertical, bool closing) {
  // Opening: the old picture parts in two halves that leave by opposite edges.
  // Closing: the new picture's halves come in from opposite edges and meet.
  const QImage& base = closing ? f.From : f.To;
  const QImage& moving = closing ? f.To : f.From;
  CopyAll(f.Out, base);
  const int length = vertical ? f.H : f.W;
  const int a = length / 2, b = length - a;  // sizes of the two halves
  const double t = closing ? 1 - f.P : f.P;  // share of the way out
  const int da = Round(t * a), db = Round(t * b);
  if (vertical) {
    CopyArea(f.Out, moving, QRect(0, 0, f.W, a), QPoint(0, -da));
    CopyArea(f.Out, moving, QRect(0, a, f.W, b), QPoint(0, a + db));
  } else {
    CopyArea(f.Out, moving, QRect(0, 0, a, f.H), QPoint(-da, 0));
    CopyArea(f.Out, moving, QRect(a, 0, b, f.H), QPoint(a + db, 0));
  }
}

void RenderQuarterSplit(const TFrame& f, bool closing) {
  // The four quarters move to (or come from) their corners.
  const QImage& base = closing ? f.From : f.To;
  const QImage& moving = closing ? f.To : f.From;
  CopyAll(f.Out, base);
  const double t = closing ? 1 - f.P : f.P;
  const int hw = f.W / 2, hh = f.H / 2;
  const int dl = Round(t * hw), dr = Round(t * (f.W - hw));
  const int dt = Round(t * hh), db = Round(t * (f.H - hh));
  CopyArea(f.Out, moving, QRect(0, 0, hw, hh), QPoint(-dl, -dt));
  CopyArea(f.Out, moving, QRect(hw, 0, f.W - hw, hh), QPoint(hw + dr, -dt));
  CopyArea(f.Out, moving, QRect(0, hh, hw, f.H - hh), QPoint(-dl, hh + db));
  CopyArea(f.Out, moving, QRect(hw, hh, f.W - hw, f.H - hh), QPoint(hw + dr, hh + db));
}

}  // namespace qv::fx
