// Pictures for the effect tests: seeded noise, so that any moved, scaled or mixed
// pixel shows.
#pragma once

#include <QImage>

#include "ui/effects/effect_pixels.h"

namespace qv::test {

inline QImage Noise(int w, int h, uint32_t seed) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, 0xFF000000u | (fx::Hash(seed, x, y) & 0xFFFFFFu));
  return img;
}

}  // namespace qv::test
