// The frame renderer: one function per family, each a pure function of (from, to,
// progress, seed). Masks are drawn as row runs and rectangle copies, moves as shifted
// row copies, scaling with the nearest pixel, blends four pixels at a time.
#include <algorithm>
#include <cmath>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"
#include "ui/effects/effect_table.h"

namespace qv {
namespace {

using namespace fx;

// clang-format off
void RenderFamily(const TEffectInfo& e, const TFrame& f) {
  using enum TEffectFamily;
  const int a = e.A, b = e.B;
  switch (e.Family) {
    case CrossFade: return RenderCrossFade(f);
    case Wipe: return RenderWipe(f, a);
    case Push: return RenderPush(f, a);
    case SlideIn: return RenderSlideIn(f, a);
    case SlideOut: return RenderSlideOut(f, a);
    case DiagonalWipe: return RenderDiagonalWipe(f, a);
    case CornerBox: return RenderCornerBox(f, a);
    case EdgeBox: return RenderEdgeBox(f, a);
    case BarnDoor: return RenderBarnDoor(f, a);
    case Shape:
      if (a == ShapeStar || a == ShapeTriangle || a == ShapeHexagon)
        return RenderPathShape(f, a, b != 0);
      return RenderShape(f, a, b != 0);
    case CornerCircle: return RenderCornerCircle(f, a);
    case Clock: return RenderClock(f, a, b != 0);
    case Fan: return RenderFan(f, a);
    case DoubleClock: return RenderDoubleClock(f, b != 0);
    case CornerSweep: return RenderCornerSweep(f, a, b != 0);
    case Blinds: return RenderBlinds(f, a, b);
    case CentreBlinds: return RenderCentreBlinds(f, a, b);
    case Comb: return RenderComb(f, a, b);
    case DiagonalBlinds: return RenderDiagonalBlinds(f, a, b);
    case Checker: return RenderChecker(f, a, b);
    case RandomCells: return RenderRandomCells(f, a, b);
    case CellOrder: return RenderCellOrder(f, a);
    case ZoomIn: return RenderZoomIn(f, a);
    case ZoomOut: return RenderZoomOut(f, a);
    case Squeeze: return RenderSqueeze(f, a);
    case StretchCentre: return RenderStretchCentre(f, a);
    case Fold: return RenderFold(f, a);
    case FadeThrough: return RenderFadeThrough(f, a);
    case WavyWipe: return RenderWavyWipe(f, a);
    case RaggedWipe: return RenderRaggedWipe(f, a);
    case SoftWipe: return RenderSoftWipe(f, a);
    case Pixelate: return RenderPixelate(f);
    case SplitSlide: return RenderSplitSlide(f, a, b != 0);
    case QuarterSplit: return RenderQuarterSplit(f, b != 0);
    case GridShapes: return RenderGridShapes(f, a, b);
  }
  RenderCrossFade(f);
}
// clang-format on

bool Is32Bit(QImage::Format format) {
  return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 ||
         format == QImage::Format_ARGB32;
}

}  // namespace

void RenderEffectFrame(int code, const QImage& from, const QImage& to, double progress,
                       uint32_t seed, QImage& out) {
  if (&out == &from || &out == &to) {
    // The caller renders over one of its inputs: draw aside, then hand the result over.
    QImage frame;
    RenderEffectFrame(code, from, to, progress, seed, frame);
    out = std::move(frame);
    return;
  }
  if (from.isNull() || to.isNull() || from.size() != to.size()) {
    // Nothing to animate from (or the view changed size): the end picture alone.
    out = to;
    return;
  }
  if (from.format() != to.format() || !Is32Bit(from.format()) ||
      from.format() == QImage::Format_ARGB32) {
    RenderEffectFrame(code, from.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      to.convertToFormat(QImage::Format_ARGB32_Premultiplied), progress, seed, out);
    return;
  }
  PrepareOut(from, out);
  const double p = progress > 0 ? std::min(progress, 1.0) : 0.0;
  if (p <= 0) return CopyAll(out, from);
  if (p >= 1) return CopyAll(out, to);
  static const TEffectInfo kCrossFade{1, TEffectFamily::CrossFade, 0, 0, "", false};
  const TEffectInfo* e = FindEffect(code);
  if (!e) e = &kCrossFade;
  RenderFamily(*e, TFrame{from, to, out, from.width(), from.height(), p, seed, uint32_t(e->Code)});
}

}  // namespace qv
