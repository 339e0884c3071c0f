// The family renderers behind RenderEffectFrame. Each draws one frame at a progress
// strictly between 0 and 1 into an out image already made the size and format of
// the two pictures.
#pragma once

#include <QImage>
#include <cstdint>

#include "ui/effects/effect_table.h"

namespace qv::fx {

struct TFrame {
  const QImage& From;
  const QImage& To;
  QImage& Out;
  int W, H;
  double P;       // 0 < P < 1
  uint32_t Seed;  // the transition's seed
  uint32_t Code;  // salts the seed, so two random effects never draw the same frame
};

void RenderCrossFade(const TFrame& f);
void RenderWipe(const TFrame& f, int edge);
// Every family besides the two above.
void RenderFamilyMore(const TEffectInfo& e, const TFrame& f);

}  // namespace qv::fx
