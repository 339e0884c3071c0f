// The frame renderer: one function per family, each a pure function of (from, to,
// progress, seed). Masks are drawn as row runs and rectangle copies; QPainter is used
// for scaled pictures, blends and the shapes that have no simple row form.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/effects/effect_families.h"
#include "ui/effects/effect_pixels.h"
#include "ui/effects/effect_table.h"

namespace qv {
namespace {

using namespace fx;

void RenderFamily(const TEffectInfo& e, const TFrame& f) {
  switch (e.Family) {
    case TEffectFamily::CrossFade:
      return RenderCrossFade(f);
    case TEffectFamily::Wipe:
      return RenderWipe(f, e.A);
    default:
      return RenderFamilyMore(e, f);
  }
}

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
