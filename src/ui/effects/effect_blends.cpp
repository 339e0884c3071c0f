// The effects that mix pixels: fades through a colour, wipes with a soft front, and
// the pixelating change.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"

namespace qv::fx {

void RenderFadeThrough(const TFrame& f, int white) {
  // The first half fades the old picture into the colour, the second half the colour
  // into the new picture.
  const uint32_t colour = white ? 0xFFFFFFFFu : 0xFF000000u;
  const bool first = f.P < 0.5;
  const QImage& src = first ? f.From : f.To;
  const uint32_t w = Weight(first ? 2 * f.P : 2 - 2 * f.P);
  uint8_t* bits = f.Out.bits();
  const qsizetype bpl = f.Out.bytesPerLine();
  for (int y = 0; y < f.H; ++y) {
    uint32_t* o = Row(bits, bpl, y);
    BlendRowColour(o, Row(src, y), colour, f.W, w);
  }
}

void RenderSoftWipe(const TFrame& f, int edge) {
  // A wipe whose front is a band a fifth of the picture wide, blending from the new
  // picture to the old one across it.
  const bool across = edge == EdgeLeft || edge == EdgeRight;
  const int length = across ? f.W : f.H;
  const double band = std::max(1.0, length / 5.0);
  const double front = f.P * (length + band);
  // Weight of the new picture at each depth from the entering edge.
  std::vector<uint32_t> weight(static_cast<size_t>(length));
  for (int d = 0; d < length; ++d)
    weight[size_t(d)] = Weight(std::clamp((front - (d + 0.5)) / band, 0.0, 1.0));
  uint8_t* bits = f.Out.bits();
  const qsizetype bpl = f.Out.bytesPerLine();
  if (!across) {
    for (int y = 0; y < f.H; ++y) {
      const uint32_t w = weight[size_t(edge == EdgeTop ? y : f.H - 1 - y)];
      uint32_t* o = Row(bits, bpl, y);
      if (w == 0 || w == 256)
        std::memcpy(o, Row(w ? f.To : f.From, y), size_t(f.W) * 4);
      else
        BlendRow(o, Row(f.From, y), Row(f.To, y), f.W, w);
    }
    return;
  }
  // Columns: weights in screen order, and the run where they are neither 0 nor 256.
  std::vector<uint32_t> wx(static_cast<size_t>(f.W));
  for (int x = 0; x < f.W; ++x) wx[size_t(x)] = weight[size_t(edge == EdgeLeft ? x : f.W - 1 - x)];
  for (int y = 0; y < f.H; ++y) {
    uint32_t* o = Row(bits, bpl, y);
    const uint32_t *a = Row(f.From, y), *b = Row(f.To, y);
    int x = 0;
    while (x < f.W) {
      const uint32_t w = wx[size_t(x)];
      int e = x + 1;
      if (w == 0 || w == 256) {
        while (e < f.W && wx[size_t(e)] == w) ++e;
        std::memcpy(o + x, (w ? b : a) + x, size_t(e - x) * 4);
      } else {
        while (e < f.W && wx[size_t(e)] != 0 && wx[size_t(e)] != 256) ++e;
        BlendRowWeights(o + x, a + x, b + x, wx.data() + x, e - x);
      }
      x = e;
    }
  }
}

void RenderPixelate(const TFrame& f) {
  // The old picture coarsens into ever larger blocks; at half time the new picture
  // takes over at the coarsest and sharpens again.
  const double peak = std::max(4.0, std::min(f.W, f.H) / 10.0);
  const int block = 1 + Round((peak - 1) * (1 - std::abs(2 * f.P - 1)));
  const QImage& src = f.P < 0.5 ? f.From : f.To;
  if (block <= 1) return CopyAll(f.Out, src);
  const int sw = (f.W + block - 1) / block, sh = (f.H + block - 1) / block;
  const QImage small = src.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  DrawScaled(f.Out, small, QRectF(0, 0, double(sw) * block, double(sh) * block));
}

}  // namespace qv::fx
