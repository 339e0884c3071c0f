/*
 * Turns the sizes of a picture and a view into a zoom percentage and whole pixel lengths.
 */
#include "view/fit_rule.h"

#include <algorithm>
#include <cmath>

namespace qv {

double FitPercent(int w, int h, int W, int H) {
  return 100 * std::min(double(W) / w, double(H) / h);
}

int ScaledLength(int length, double percent) {
  // The cap comes before lround so that the result fits an int.
  return std::max(1, int(std::lround(std::min(length * percent / 100, 1e9))));
}

TPixelSize FittedSize(int w, int h, int W, int H) {
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || (w <= W && h <= H)) return {w, h};
  const double percent = FitPercent(w, h, W, H);
  return {ScaledLength(w, percent), ScaledLength(h, percent)};
}

}  // namespace qv
