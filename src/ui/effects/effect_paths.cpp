// Masks with slanted edges: stars, triangles and hexagons (polygon scanlines), and the
// clock hands, fans and corner sweeps (cones from a centre). Each row's runs are found
// by intersecting the row's pixel centres with the edges, so these too are plain run
// copies and every pixel comes unchanged from one of the two pictures.
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"

namespace qv::fx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The first pixel whose centre lies at or after the position v.
int FirstAtOrAfter(double v) {
  return int(std::ceil(std::clamp(v - 0.5, -1e6, 1e6)));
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

// The runs of row y inside the polygon (even-odd rule at the pixel centres).
void PolygonSpans(const QPolygonF& poly, int y, std::vector<double>& xs, TSpans& spans) {
  const double yc = y + 0.5;
  xs.clear();
  for (qsizetype i = 0; i < poly.size(); ++i) {
    const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.y() <= yc) != (b.y() <= yc))
      xs.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
  }
  std::sort(xs.begin(), xs.end());
  for (size_t i = 0; i + 1 < xs.size(); i += 2)
    spans.push_back({FirstAtOrAfter(xs[i]), FirstAtOrAfter(xs[i + 1])});
}

// A cone from c between the directions at angles a0 and a0 + sweep (radians, 0 to
// pi; angles grow clockwise on screen, 0 pointing right): the run of row y inside.
void ConeSpan(QPointF c, double a0, double sweep, int y, TSpans& spans) {
  const double dy = y + 0.5 - c.y();
  double lo = -1e9, hi = 1e9;  // bounds of x - c.x()
  // Inside means cross(u0, d) >= 0 and cross(d, u1) >= 0 for the boundary directions.
  auto limit = [&](double ux, double uy, double sign) {
    // sign * (ux * dy - uy * X) >= 0
    const double k = -sign * uy, m = sign * ux * dy;  // k * X + m >= 0
    if (std::abs(k) < 1e-12) {
      if (m < 0) lo = 1, hi = 0;
    } else if (k > 0) {
      lo = std::max(lo, -m / k);
    } else {
      hi = std::min(hi, -m / k);
    }
  };
  limit(std::cos(a0), std::sin(a0), 1);
  limit(std::cos(a0 + sweep), std::sin(a0 + sweep), -1);
  if (lo <= hi) spans.push_back({FirstAtOrAfter(c.x() + lo), FirstAtOrAfter(c.x() + hi) + 1});
}

// Draws the cone [a0, a0 + sweep] (degrees, clockwise, sweep 0 ... 360) of the new
// picture around c; a cone wider than half a turn is drawn as the old picture in the
// cone that remains.
void DrawCone(const TFrame& f, QPointF c, double a0, double sweep) {
  const double r0 = a0 * kPi / 180, rs = sweep * kPi / 180;
  if (sweep <= 180) {
    MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) { ConeSpan(c, r0, rs, y, s); });
  } else {
    MaskRows(f.Out, f.From, f.To,
             [&](int y, TSpans& s) { ConeSpan(c, r0 + rs, 2 * kPi - rs, y, s); });
  }
}

}  // namespace

void RenderPathShape(const TFrame& f, int shape, bool opening) {
  // The shape is centred and scaled so that at full size it just covers all four
  // corners; opening grows the new picture in it, closing shrinks the old one.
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
  const QPointF c(f.W / 2.0, f.H / 2.0);
  double cover = 0;
  for (QPointF corner : {QPointF(-c.x(), -c.y()), QPointF(c.x(), -c.y()), QPointF(-c.x(), c.y()),
                         QPointF(c.x(), c.y())})
    cover = std::max(cover, 1 / Exit(unit, corner));
  const double radius = scale * cover * 1.01;
  QPolygonF poly;
  for (QPointF v : unit) poly << c + v * radius;
  std::vector<double> xs;
  MaskRows(f.Out, opening ? f.To : f.From, opening ? f.From : f.To,
           [&](int y, TSpans& s) { PolygonSpans(poly, y, xs, s); });
}

void RenderClock(const TFrame& f, int start, bool clockwise) {
  // The hand starts briskly and slows into the end (which also keeps its half-time
  // frame apart from the edge wipes: half a turn is a half-plane).
  static const double kStart[4] = {270, 0, 90, 180};  // twelve, three, six, nine o'clock
  const double sweep = 360 * (1 - std::pow(1 - f.P, 1.5));
  const double a = kStart[start & 3];
  DrawCone(f, QPointF(f.W / 2.0, f.H / 2.0), clockwise ? a : a - sweep, sweep);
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
      c = QPointF(f.W / 2.0, 0), inward = 90;
      break;
    default:
      c = QPointF(f.W / 2.0, f.H), inward = 270;
      break;
  }
  DrawCone(f, c, inward - 90 * f.P, 180 * f.P);
}

void RenderDoubleClock(const TFrame& f, bool clockwise) {
  // Two hands, from twelve and from six o'clock, each sweeping half the dial.
  const QPointF c(f.W / 2.0, f.H / 2.0);
  const double sweep = kPi * f.P;
  const double a12 = clockwise ? -kPi / 2 : -kPi / 2 - sweep;
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    ConeSpan(c, a12, sweep, y, s);
    ConeSpan(c, a12 + kPi, sweep, y, s);
  });
}

void RenderCornerSweep(const TFrame& f, int corner, bool clockwise) {
  // A hand turning a quarter round a corner, from one edge to the other. The quarter
  // of each corner, in clockwise order, starts at: top left 0 (right), top right 90
  // (down), bottom left 270 (up), bottom right 180 (left).
  static const double kFirst[4] = {0, 90, 270, 180};
  const QPointF c((corner & 1) ? f.W : 0, (corner & 2) ? f.H : 0);
  const double a0 = kFirst[corner & 3], sweep = 90 * f.P;
  DrawCone(f, c, clockwise ? a0 : a0 + 90 - sweep, sweep);
}

}  // namespace qv::fx
