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

// Masks drawn as row runs (effect_masks.cpp): a, b are the table entry's parameters.
void RenderDiagonalWipe(const TFrame& f, int corner);
void RenderCornerBox(const TFrame& f, int corner);
void RenderEdgeBox(const TFrame& f, int edge);
void RenderBarnDoor(const TFrame& f, int kind);
void RenderShape(const TFrame& f, int shape, bool opening);
void RenderCornerCircle(const TFrame& f, int corner);
void RenderBlinds(const TFrame& f, int orientation, int count);
void RenderCentreBlinds(const TFrame& f, int orientation, int count);
void RenderComb(const TFrame& f, int orientation, int count);
void RenderDiagonalBlinds(const TFrame& f, int rising, int count);
void RenderChecker(const TFrame& f, int down, int cells);
void RenderRandomCells(const TFrame& f, int cellW, int cellH);
void RenderCellOrder(const TFrame& f, int order);
void RenderWavyWipe(const TFrame& f, int edge);
void RenderRaggedWipe(const TFrame& f, int edge);
void RenderGridShapes(const TFrame& f, int shape, int cells);

// Masks with curved or slanted edges, filled by QPainter (effect_paths.cpp).
void RenderPathShape(const TFrame& f, int shape, bool opening);
void RenderClock(const TFrame& f, int start, bool clockwise);
void RenderFan(const TFrame& f, int edge);
void RenderDoubleClock(const TFrame& f, bool clockwise);
void RenderCornerSweep(const TFrame& f, int corner, bool clockwise);

// Moving and scaled pictures (effect_motion.cpp).
void RenderPush(const TFrame& f, int edge);
void RenderSlideIn(const TFrame& f, int direction);
void RenderSlideOut(const TFrame& f, int direction);
void RenderZoomIn(const TFrame& f, int anchor);
void RenderZoomOut(const TFrame& f, int anchor);
void RenderSqueeze(const TFrame& f, int edge);
void RenderStretchCentre(const TFrame& f, int vertical);
void RenderFold(const TFrame& f, int upwards);
void RenderSplitSlide(const TFrame& f, int vertical, bool closing);
void RenderQuarterSplit(const TFrame& f, bool closing);

// Blends (effect_blends.cpp).
void RenderFadeThrough(const TFrame& f, int white);
void RenderSoftWipe(const TFrame& f, int edge);
void RenderPixelate(const TFrame& f);

// Shared small helpers.
inline int Round(double v) {
  return int(v < 0 ? v - 0.5 : v + 0.5);
}
// The movement of a TDirection: -1, 0 or 1 along each axis.
void DirectionVector(int direction, int& dx, int& dy);

}  // namespace qv::fx
