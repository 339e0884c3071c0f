#include "show/motion_curve.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

double Lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

TMotionRect Lerp(const TMotionRect& a, const TMotionRect& b, double t) {
  return {Lerp(a.X, b.X, t), Lerp(a.Y, b.Y, t), Lerp(a.W, b.W, t), Lerp(a.H, b.H, t)};
}

// A rectangle of side s (a fraction of both sides of the picture) centred on (cx, cy),
// moved inside the picture.
TMotionRect Around(double cx, double cy, double s) {
  s = std::clamp(s, 1 / kMaxMotionZoom, 1.0);
  return {std::clamp(cx - s / 2, 0.0, 1 - s), std::clamp(cy - s / 2, 0.0, 1 - s), s, s};
}

// Moves r (keeping its size) so that it holds the focus where the focus fits in it.
TMotionRect Holding(TMotionRect r, const TMotionRect& focus) {
  auto fit = [](double pos, double size, double from, double len) {
    if (len > size) return std::clamp(from + len / 2 - size / 2, 0.0, 1 - size);  // centre it
    if (from < pos) return from;
    if (from + len > pos + size) return from + len - size;
    return pos;
  };
  r.X = std::clamp(fit(r.X, r.W, focus.X, focus.W), 0.0, 1 - r.W);
  r.Y = std::clamp(fit(r.Y, r.H, focus.Y, focus.H), 0.0, 1 - r.H);
  return r;
}

uint32_t Mix(uint32_t seed, uint32_t index) {
  uint64_t x = (uint64_t(seed) << 32 | index) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return uint32_t(x);
}

}  // namespace

double MotionEase(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * x * (x * (x * 6 - 15) + 10);
}

TMotionRect MotionAt(const TSlideMotion& m, double elapsedMs, double durationMs) {
  const double p = durationMs > 0 ? std::clamp(elapsedMs / durationMs, 0.0, 1.0) : 1.0;
  if (p <= 0) return m.Start;
  if (p >= 1) return m.End;
  return Lerp(m.Start, m.End, MotionEase(p));
}

TMotionRect ProportionalRect(const TMotionRect& r) {
  const double w = std::isfinite(r.W) ? r.W : 1, h = std::isfinite(r.H) ? r.H : 1;
  const double x = std::isfinite(r.X) ? r.X : 0, y = std::isfinite(r.Y) ? r.Y : 0;
  return Around(x + w / 2, y + h / 2, std::max(w, h));
}

double MotionSpeed(const TSlideMotion& m, int pictureW, int pictureH, int screenW, int screenH,
                   double durationMs) {
  if (pictureW <= 0 || pictureH <= 0 || screenW <= 0 || screenH <= 0 || durationMs <= 0) return 0;
  const double fit = std::min(double(screenW) / pictureW, double(screenH) / pictureH);
  const double fw = pictureW * fit, fh = pictureH * fit;
  // Where a picture point u (a fraction) lands on the screen, at one moment: fw * (u - X) / W.
  // The fastest point of a side is one of its two edges; the fastest moment is found by
  // sampling the eased move finely.
  const int steps = 200;
  const double dt = durationMs / 1000.0 / steps;
  double fastest = 0;
  TMotionRect before = MotionAt(m, 0, durationMs);
  for (int i = 1; i <= steps; ++i) {
    const TMotionRect now = MotionAt(m, durationMs * i / steps, durationMs);
    for (double u : {0.0, 1.0}) {
      const double dx = fw * ((u - now.X) / now.W - (u - before.X) / before.W);
      const double dy = fh * ((u - now.Y) / now.H - (u - before.Y) / before.H);
      fastest = std::max(fastest, std::hypot(dx, dy) / dt / screenW);
    }
    before = now;
  }
  return fastest;
}

TSlideMotion AutomaticMotion(int pictureW, int pictureH, int screenW, int screenH,
                             double durationMs, uint32_t seed, int index,
                             const std::optional<TMotionRect>& focus) {
  TSlideMotion m;
  if (pictureW <= 0 || pictureH <= 0 || screenW <= 0 || screenH <= 0) return m;
  const double pictureAspect = double(pictureW) / pictureH;
  const double screenAspect = double(screenW) / screenH;
  // Consecutive slides take the kinds of move in turn, from a place the seed chooses.
  const uint32_t pick = Mix(seed, 0) + uint32_t(index);
  const double fx = focus ? focus->X + focus->W / 2 : 0.5;
  const double fy = focus ? focus->Y + focus->H / 2 : 0.5;
  if (pictureAspect < screenAspect * 0.8) {
    // Taller than the screen: a slow vertical pan at a small zoom, from the top down or
    // from the bottom up, so every part of the picture is seen.
    const double s = 1 / 1.12;
    const TMotionRect top = Around(fx, 0, s), bottom = Around(fx, 1, s);
    m = (pick & 1) ? TSlideMotion{top, bottom} : TSlideMotion{bottom, top};
  } else {
    const double zoom = 1.2, pan = 1.15;
    switch (pick % 4) {
      case 0:  // zoom in on the focus
        m = {Around(0.5, 0.5, 1), Around(fx, fy, 1 / zoom)};
        break;
      case 1:  // zoom out from the focus
        m = {Around(fx, fy, 1 / zoom), Around(0.5, 0.5, 1)};
        break;
      case 2:  // pan towards the focus side from the other one
      case 3: {
        const bool rightwards = focus ? fx >= 0.5 : (pick % 4) == 2;
        const TMotionRect left = Around(0, fy, 1 / pan), right = Around(1, fy, 1 / pan);
        m = rightwards ? TSlideMotion{left, right} : TSlideMotion{right, left};
        break;
      }
    }
  }
  if (focus) {
    m.Start = Holding(m.Start, *focus);
    m.End = Holding(m.End, *focus);
  }
  // Calm on a large screen: a move too fast for its time is made shorter.
  const TMotionRect end = m.End;
  double share = 1;
  for (int i = 0; i < 20; ++i) {
    const double speed = MotionSpeed(m, pictureW, pictureH, screenW, screenH, durationMs);
    if (speed <= kMaxMotionSpeed) break;
    share *= std::min(0.95, kMaxMotionSpeed / speed);
    m.End = Lerp(m.Start, end, share);
  }
  return m;
}

}  // namespace qv
