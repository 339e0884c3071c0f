#include "browser/magnifier_geometry.h"

#include <algorithm>
#include <cmath>

namespace qv {

double MagnifierFactor(int pictureWidth, int pictureHeight, double zoom) {
  const double p = double(pictureWidth) * double(pictureHeight);
  if (p < 3000000) return 2;
  if (p < 6000000) return zoom * 1.5 / 100 > 1 ? 1.5 : 1;
  return 1;
}

bool MagnifierNeedsCopy(double factor, bool hasAlpha) {
  return factor != 1 || hasAlpha;
}

TMagnifierSpan MagnifierSpan(int box, int picture, double f, double b, double r) {
  // Rounding to the nearest whole number takes halves to even, as the view's do.
  auto round = [](double v) { return int(std::nearbyint(v)); };
  const int scaled = round(picture * f);
  // Near the picture's start the copy begins to the right of (below) the box's start.
  int dst = 0;
  const int start = int(std::ceil(b - std::ceil(box / f) * r));
  if (start < 0) dst = int(std::ceil(-start * f));
  int src = std::max(round(b * f) - round(box * r), 0);
  int len = std::min(box, scaled - src);
  if (scaled > box) {
    if (dst > 0 && scaled - src - len > 0) {
      dst = 0;
    } else if (dst <= 0 && len < box && src > 0) {
      // Near the picture's end: fill the box by starting further back.
      const int d = std::min(box - len, src);
      src -= d;
      len += d;
    }
  } else if (src > 0) {
    dst = 0;
    len = std::min(box, scaled);
    src = 0;
  } else if (dst > box - scaled) {
    dst = box - scaled;
    len = std::min(box, scaled);
    src = 0;
  }
  return {src, dst, len};
}

}  // namespace qv
