// Pixel helpers of the effect renderer: row and rectangle copies, shifted copies and
// blends on 32-bit images (ARGB32_Premultiplied or RGB32). Everything here clips to
// the images' bounds, so callers may pass rectangles that reach outside.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace qv::fx {

// Makes 'out' a writable image of like's size and format, reusing its buffer when it
// already is one (a renderer called every frame then allocates nothing).
void PrepareOut(const QImage& like, QImage& out);

inline const uint32_t* Row(const QImage& img, int y) {
  return reinterpret_cast<const uint32_t*>(img.constBits() + qsizetype(y) * img.bytesPerLine());
}
inline uint32_t* Row(uint8_t* bits, qsizetype bpl, int y) {
  return reinterpret_cast<uint32_t*>(bits + qsizetype(y) * bpl);
}

// out := src, same size and format.
void CopyAll(QImage& out, const QImage& src);
// Copies the pixels of src inside r (clipped) to the same place in out.
void CopyRect(QImage& out, const QImage& src, QRect r);
// Copies src's rectangle srcRect to out with its top-left corner at dst, clipped to
// both images.
void CopyArea(QImage& out, const QImage& src, QRect srcRect, QPoint dst);
// Copies all of src moved by (dx, dy); what falls outside out is dropped, the parts of
// out that src does not reach are left alone.
inline void CopyShifted(QImage& out, const QImage& src, int dx, int dy) {
  CopyArea(out, src, src.rect(), QPoint(dx, dy));
}

// Draws src scaled into target (nearest pixel, clipped to out): the sample of each
// output pixel is the source pixel under its centre. Rows that repeat a source row
// are copied, not sampled again.
void DrawScaled(QImage& out, const QImage& src, const QRectF& target);

// One run [X0, X1) of a row.
struct TSpan {
  int X0, X1;
};
using TSpans = std::vector<TSpan>;

// Renders a frame row by row: for each row y, spansOf(y, spans) fills 'spans' (cleared
// before) with the runs that come from 'inside' (any order, may overlap, may reach
// outside the row); the rest of the row comes from 'outside'. Each pixel is written
// once.
template <class TSpansOf>
void MaskRows(QImage& out, const QImage& inside, const QImage& outside, TSpansOf&& spansOf);

// Linear blend of two pixels, w in 0 ... 256 (the share of b).
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  // Two channels per multiply, rounded to nearest: each lane stays below 2^16.
  const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag =
      (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
  return rb | ag;
}
// The blend weight of progress p in 0 ... 1.
inline uint32_t Weight(double p) {
  return uint32_t(p * 256 + 0.5);
}
// dst[i] := Lerp(a[i], b[i], w) for n pixels.
void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, uint32_t w);
// dst[i] := Lerp(a[i], colour, w).
void BlendRowColour(uint32_t* dst, const uint32_t* a, uint32_t colour, int n, uint32_t w);
// dst[i] := Lerp(a[i], b[i], w[i]).
void BlendRowWeights(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* w, int n);
// dst[i] := mask[i] ? b[i] : a[i], where each mask entry is 0 or all ones.
void SelectRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* mask, int n);

// A well-mixed 32-bit hash of a few numbers: the seeded randomness of the effects.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c = 0, uint32_t d = 0);

// A quick hash of a cell position under a salt made by Hash: for masks that need one
// value per cell of a fine grid.
inline uint32_t CellHash(uint32_t salt, uint32_t i, uint32_t j) {
  uint32_t h = salt ^ (i * 0x9E3779B1u) ^ (j * 0x85EBCA77u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Implementation of the template above.
void MergeSpans(TSpans& spans, int width);
void CopyRowRuns(uint32_t* dst, const uint32_t* in, const uint32_t* outside, const TSpans& spans,
                 int width);

template <class TSpansOf>
void MaskRows(QImage& out, const QImage& inside, const QImage& outside, TSpansOf&& spansOf) {
  const int w = out.width(), h = out.height();
  uint8_t* bits = out.bits();
  const qsizetype bpl = out.bytesPerLine();
  TSpans spans;
  spans.reserve(64);
  for (int y = 0; y < h; ++y) {
    spans.clear();
    spansOf(y, spans);
    MergeSpans(spans, w);
    CopyRowRuns(Row(bits, bpl, y), Row(inside, y), Row(outside, y), spans, w);
  }
}

}  // namespace qv::fx
