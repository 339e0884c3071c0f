/*
 * Draws the cross-fade and the straight wipe, and turns a direction number into a step along each
 * axis.
 */
#include "ui/effects/effect_families.h"

#include <cmath>

#include "ui/effects/effect_pixels.h"

namespace qv::fx {

void RenderCrossFade(const TFrame& f) {
  const uint32_t w = Weight(f.P);
  uint8_t* bits = f.Out.bits();
  const qsizetype bpl = f.Out.bytesPerLine();
  for (int y = 0; y < f.H; ++y) BlendRow(Row(bits, bpl, y), Row(f.From, y), Row(f.To, y), f.W, w);
}

void RenderWipe(const TFrame& f, int edge) {
  // The uncovered part grows from the entering edge: with W 100 and P 0.25, EdgeRight gives
  // columns 75 to 99.
  const int nx = Round(f.P * f.W), ny = Round(f.P * f.H);
  QRect r;
  switch (edge) {
    case EdgeLeft:
      r = QRect(0, 0, nx, f.H);
      break;
    case EdgeRight:
      r = QRect(f.W - nx, 0, nx, f.H);
      break;
    case EdgeTop:
      r = QRect(0, 0, f.W, ny);
      break;
    default:
      r = QRect(0, f.H - ny, f.W, ny);
      break;
  }
  MaskRows(f.Out, f.To, f.From, [&](int y, TSpans& s) {
    // QRect's bottom is its last row, so the test includes it, while the span's end is one past
    // the last column.
    if (y >= r.top() && y <= r.bottom()) s.push_back({r.left(), r.left() + r.width()});
  });
}

void DirectionVector(int direction, int& dx, int& dy) {
  static const int kVectors[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                     {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  // A number outside the table is taken as 0, a step to the right.
  const int d = direction >= 0 && direction < 8 ? direction : 0;
  dx = kVectors[d][0];
  dy = kVectors[d][1];
}

}  // namespace qv::fx
