#include "ui/effects/effect_pixels.h"

#include <algorithm>
#include <cstring>

namespace qv::fx {

void PrepareOut(const QImage& like, QImage& out) {
  if (out.size() != like.size() || out.format() != like.format() || !out.isDetached())
    out = QImage(like.size(), like.format());
}

void CopyAll(QImage& out, const QImage& src) {
  if (out.bytesPerLine() == src.bytesPerLine()) {
    std::memcpy(out.bits(), src.constBits(), size_t(src.sizeInBytes()));
    return;
  }
  CopyRect(out, src, src.rect());
}

void CopyRect(QImage& out, const QImage& src, QRect r) {
  CopyArea(out, src, r, r.topLeft());
}

void CopyArea(QImage& out, const QImage& src, QRect srcRect, QPoint dst) {
  // Clip the source to its image, move the destination along, then clip to out.
  QRect s = srcRect & src.rect();
  if (s.isEmpty()) return;
  QPoint d = dst + (s.topLeft() - srcRect.topLeft());
  QRect dr = QRect(d, s.size()) & out.rect();
  if (dr.isEmpty()) return;
  s = QRect(s.topLeft() + (dr.topLeft() - d), dr.size());
  uint8_t* bits = out.bits();
  const qsizetype bpl = out.bytesPerLine();
  const size_t bytes = size_t(dr.width()) * 4;
  for (int i = 0; i < dr.height(); ++i)
    std::memcpy(Row(bits, bpl, dr.top() + i) + dr.left(), Row(src, s.top() + i) + s.left(), bytes);
}

void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, uint32_t w) {
  for (int i = 0; i < n; ++i) dst[i] = Lerp(a[i], b[i], w);
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // Each number goes through the 32-bit finaliser of MurmurHash3 before the next one
  // is mixed in.
  auto mix = [](uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
  };
  uint32_t h = mix(a + 0x9E3779B9u);
  h = mix(h ^ (b + 0x7F4A7C15u));
  h = mix(h ^ (c + 0x94D049BBu));
  return mix(h ^ (d + 0xBF58476Du));
}

void MergeSpans(TSpans& spans, int width) {
  // Clip, drop empty runs, sort and join overlapping or touching ones.
  size_t n = 0;
  for (const TSpan& s : spans) {
    const int x0 = std::max(s.X0, 0), x1 = std::min(s.X1, width);
    if (x0 < x1) spans[n++] = {x0, x1};
  }
  spans.resize(n);
  if (n < 2) return;
  std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.X0 < b.X0; });
  size_t k = 0;
  for (size_t i = 1; i < n; ++i) {
    if (spans[i].X0 <= spans[k].X1)
      spans[k].X1 = std::max(spans[k].X1, spans[i].X1);
    else
      spans[++k] = spans[i];
  }
  spans.resize(k + 1);
}

void CopyRowRuns(uint32_t* dst, const uint32_t* in, const uint32_t* outside, const TSpans& spans,
                 int width) {
  int x = 0;
  for (const TSpan& s : spans) {
    if (s.X0 > x) std::memcpy(dst + x, outside + x, size_t(s.X0 - x) * 4);
    std::memcpy(dst + s.X0, in + s.X0, size_t(s.X1 - s.X0) * 4);
    x = s.X1;
  }
  if (x < width) std::memcpy(dst + x, outside + x, size_t(width - x) * 4);
}

}  // namespace qv::fx
