// Until the effect table is in the tree, the transition runner's tests render the five
// fixed codes with this stand-in (cross-fade 1; wipes 5 from the left, 7 from the
// right, 9 from the top, 11 from the bottom). Built only without the real table.
#ifdef QV_NO_EFFECT_TABLE
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ui/effects/effect_table.h"

namespace qv {

int EffectCodeOfListNumber(int n) {
  if (n == 1) return 1;
  if (n >= 2 && n <= 5) return 2 * n + 1;
  return n >= 6 && n <= 156 ? n + 7 : 0;
}
int EffectDurationMs(int n, int t) {
  return n == 1 ? t * 500 + 1500 : t * 380 + 1500;
}
std::string EffectName(int) {
  return "";
}

void RenderEffectFrame(int code, const QImage& from, const QImage& to, double progress, uint32_t,
                       QImage& out) {
  progress = std::clamp(progress, 0.0, 1.0);
  out = from.copy();
  const int w = from.width(), h = from.height();
  for (int y = 0; y < h; ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(from.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(to.constScanLine(y));
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      bool takeNew = false;
      switch (code) {
        case 5:
          takeNew = x < std::lround(w * progress);
          break;
        case 7:
          takeNew = x >= w - std::lround(w * progress);
          break;
        case 9:
          takeNew = y < std::lround(h * progress);
          break;
        case 11:
          takeNew = y >= h - std::lround(h * progress);
          break;
        default: {
          auto mix = [&](int s) {
            int ca = (a[x] >> s) & 255, cb = (b[x] >> s) & 255;
            return uint32_t(std::lround(ca + (cb - ca) * progress)) << s;
          };
          o[x] = mix(24) | mix(16) | mix(8) | mix(0);
          continue;
        }
      }
      o[x] = takeNew ? b[x] : a[x];
    }
  }
}

}  // namespace qv
#endif
