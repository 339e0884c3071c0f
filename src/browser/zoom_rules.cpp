/*
 * Turns picture and view sizes into zoom percentages and steps a given zoom along the ladder.
 * Nothing is kept between calls: the two stop functions rebuild the ladder from the constant stops
 * and the caller's fit each time, so a caller has to pass the same fit for stepping in and out to
 * meet the same stops.
 */
#include "browser/zoom_rules.h"

#include <algorithm>

#include "view/fit_rule.h"

namespace qv {

double FitZoom(int w, int h, int W, int H, int bestFitWhenOpen) {
  if (w <= 0 || h <= 0) return 100;
  const double sx = double(W) / w, sy = double(H) / h;
  // The whole-picture fit is the viewport's and the decoder's own (view/fit_rule.h), so
  // the fitted copy decoded for the screen is exactly as large as the view shows it.
  if (w <= W && h <= H)
    return bestFitWhenOpen == 2 ? std::min(kMaxZoom, FitPercent(w, h, W, H)) : 100;
  // A picture overflowing only on the side its mode ignores stays at 100: 800 x 3000 in a 1000 x
  // 1000 view gives 100 in mode 3.
  switch (bestFitWhenOpen) {
    case 3:
      return w > W ? std::min(kMaxZoom, 100 * sx) : 100;
    case 4:
      return h > H ? std::min(kMaxZoom, 100 * sy) : 100;
    default:
      return std::min(kMaxZoom, FitPercent(w, h, W, H));
  }
}

double WholeImageZoom(int w, int h, int W, int H) {
  // Tested before the empty case, so 0 x 0 gives 1 while 0 x 50 gives 0.
  if (w < 2 && h < 2) return 1;
  if (w <= 0 || h <= 0) return 0;
  return std::min(kMaxZoom, 100 * std::min(double(H) / h, double(W) / w));
}

std::array<double, 22> ZoomLadder(double fit) {
  std::array<double, 22> ladder = kZoomLadder;
  if (fit > kMinZoom && fit < kMaxZoom) {
    for (size_t i = 0; i + 1 < ladder.size(); ++i) {
      if (ladder[i] <= fit && fit <= ladder[i + 1]) {
        // The fit lies between both neighbours, so the stops stay ascending: 37 is nearer to 40
        // than to 30 and replaces the 40.
        if (fit - ladder[i] < ladder[i + 1] - fit)
          ladder[i] = fit;
        else
          ladder[i + 1] = fit;
        break;
      }
    }
  }
  return ladder;
}

double ZoomInStop(double z, double fit) {
  for (double stop : ZoomLadder(fit))
    if (stop > z) return stop;
  return z;
}

double ZoomOutStop(double z, double fit) {
  const auto ladder = ZoomLadder(fit);
  for (auto it = ladder.rbegin(); it != ladder.rend(); ++it)
    if (*it < z) return *it;
  return z;
}

}  // namespace qv
