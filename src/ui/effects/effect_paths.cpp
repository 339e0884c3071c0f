// Masks with slanted or curved edges (stars, triangles, hexagons, clock hands, fans):
// QPainter fills the shape with the picture as a texture brush, without antialiasing,
// so every pixel still comes unchanged from one of the two pictures.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"

namespace qv::fx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Copies the picture outside the shape, then fills the shape with the other one.
void FillPath(const TFrame& f, const QPainterPath& path, bool newInside) {
  CopyAll(f.Out, newInside ? f.From : f.To);
  QPainter painter(&f.Out);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(newInside ? f.To : f.From));
  painter.drawPath(path);
}

// A star (inner radius 'inner' times the outer one) or, with inner 0, a regular
// polygon, of outer radius 1 around the origin with one point straight up.
QPolygonF UnitPolygon(int points, double inner) {
  QPolygonF poly;
  const int steps = inner > 0 ? 2 * points : points;
  for (int i = 0; i < steps; ++i) {
    const double r = inner > 0 && i % 2 ? inner : 1.0;
    const double a = -kPi / 2 + 2 * kPi * i / steps;
    poly << QPointF(r * std::cos(a), r * std::sin(a));
  }
  return poly;
}

// Where the ray from the origin through d leaves the (star-shaped) polygon, as a
// multiple of d's length.
double Exit(const QPolygonF& poly, QPointF d) {
  double best = 1e9;
  for (qsizetype i = 0; i < poly.size(); ++i) {
    const QPointF a = poly[i], b = poly[(i + 1) % poly.size()], e = b - a;
    const double den = d.x() * e.y() - d.y() * e.x();
    if (std::abs(den) < 1e-12) continue;
    const double t = (a.x() * e.y() - a.y() * e.x()) / den;  // along d
    const double u = (a.x() * d.y() - a.y() * d.x()) / den;  // along the edge
    if (t > 0 && u >= 0 && u <= 1) best = std::min(best, t);
  }
  return best;
}

// The shape centred in the picture, scaled so that at scale 1 it just covers all
// four corners.
QPainterPath CentredShape(const TFrame& f, const QPolygonF& unit, double scale) {
  const QPointF c(f.W / 2.0, f.H / 2.0);
  double cover = 0;
  for (QPointF corner : {QPointF(-c.x(), -c.y()), QPointF(c.x(), -c.y()), QPointF(-c.x(), c.y()),
                         QPointF(c.x(), c.y())})
    cover = std::max(cover, 1 / Exit(unit, corner));
  const double radius = scale * cover * 1.01;
  QPolygonF poly;
  for (QPointF v : unit) poly << c + v * radius;
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  return path;
}

// A pie slice around c, angles in degrees anticlockwise from three o'clock.
void AddPie(QPainterPath& path, QPointF c, double radius, double start, double sweep) {
  path.moveTo(c);
  path.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), start, sweep);
  path.closeSubpath();
}

double Reach(const TFrame& f) {
  return std::hypot(double(f.W), double(f.H)) * 1.5;
}

}  // namespace

void RenderPathShape(const TFrame& f, int shape, bool opening) {
  const double scale = opening ? f.P : 1 - f.P;
  QPolygonF unit;
  switch (shape) {
    case ShapeStar:
      unit = UnitPolygon(5, 0.45);
      break;
    case ShapeTriangle:
      unit = UnitPolygon(3, 0);
      break;
    default:
      unit = UnitPolygon(6, 0);
      break;
  }
  FillPath(f, CentredShape(f, unit, scale), opening);
}

void RenderClock(const TFrame& f, int start, bool clockwise) {
  // The hand starts briskly and slows into the end (which also keeps its half-time
  // frame apart from the edge wipes: half a turn is a half-plane).
  static const double kStart[4] = {90, 0, 270, 180};
  const double turn = 1 - std::pow(1 - f.P, 1.5);
  QPainterPath path;
  AddPie(path, QPointF(f.W / 2.0, f.H / 2.0), Reach(f), kStart[start & 3],
         (clockwise ? -360 : 360) * turn);
  FillPath(f, path, true);
}

void RenderFan(const TFrame& f, int edge) {
  // A fan opening symmetrically from the middle of an edge into the picture.
  QPointF c;
  double inward;
  switch (edge) {
    case EdgeLeft:
      c = QPointF(0, f.H / 2.0), inward = 0;
      break;
    case EdgeRight:
      c = QPointF(f.W, f.H / 2.0), inward = 180;
      break;
    case EdgeTop:
      c = QPointF(f.W / 2.0, 0), inward = 270;
      break;
    default:
      c = QPointF(f.W / 2.0, f.H), inward = 90;
      break;
  }
  QPainterPath path;
  AddPie(path, c, Reach(f), inward - 90 * f.P, 180 * f.P);
  FillPath(f, path, true);
}

void RenderDoubleClock(const TFrame& f, bool clockwise) {
  // Two hands, from twelve and from six o'clock, each sweeping half the dial.
  const QPointF c(f.W / 2.0, f.H / 2.0);
  const double sweep = (clockwise ? -180 : 180) * f.P;
  QPainterPath path;
  AddPie(path, c, Reach(f), 90, sweep);
  AddPie(path, c, Reach(f), 270, sweep);
  path.setFillRule(Qt::WindingFill);
  FillPath(f, path, true);
}

void RenderCornerSweep(const TFrame& f, int corner, bool clockwise) {
  // A hand turning a quarter round a corner, from one edge to the other.
  static const double kFirst[4] = {270, 180, 0, 90};  // angle of the quarter's start
  const QPointF c((corner & 1) ? f.W : 0, (corner & 2) ? f.H : 0);
  const double a0 = kFirst[corner & 3];
  QPainterPath path;
  if (clockwise)
    AddPie(path, c, Reach(f), a0 + 90, -90 * f.P);
  else
    AddPie(path, c, Reach(f), a0, 90 * f.P);
  FillPath(f, path, true);
}

}  // namespace qv::fx
