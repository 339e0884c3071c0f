/*
 * Writes the frames' pixels: makes the output image, copies or scales a picture into it, blends or
 * selects rows, and turns runs into row copies. Pixels are handled as 32-bit words, so the row
 * routines count in pixels and the memcpy calls multiply by four. Nothing is kept between calls.
 * The row routines check no bounds; CopyRowRuns needs its runs in the state MergeSpans leaves them
 * in, while CopyArea and DrawScaled clip for themselves.
 */
#include "ui/effects/effect_pixels.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv::fx {

void PrepareOut(const QImage& like, QImage& out) {
  // An image that shares its pixels would be deep-copied at the first bits(), so it is replaced as
  // well. The new image is uninitialised: the caller must write every pixel.
  if (out.size() != like.size() || out.format() != like.format() || !out.isDetached())
    out = QImage(like.size(), like.format());
}

void CopyAll(QImage& out, const QImage& src) {
  // With equal strides the block goes over in one piece, row padding included; out must then have
  // at least as many rows as src.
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
  // With source x -3, width 10 and dst x 5, the first clip leaves source 0 to 6 and moves the
  // destination to 8. If out is 12 wide, only 8 to 11 remain, and the source shrinks to 0 to 3.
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

// The blends run four pixels at a time with SSE2 (every x86-64 has it), each channel
// widened to 16 bits; the result is bit for bit that of Lerp. Other machines and the
// last few pixels of a row take Lerp itself.
#ifdef __SSE2__
namespace {

inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Lerp of two 16-bit halves: (a * (256 - w) + b * w + 128) >> 8 per channel.
inline __m128i Mix16(__m128i a, __m128i b, __m128i w) {
  const __m128i v = _mm_sub_epi16(_mm_set1_epi16(256), w);
  // For w from 0 to 256 the sum peaks at 255 * 256 + 128 = 65408, which still fits 16 unsigned
  // bits. It can pass 32767, hence the logical shift.
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w)),
                                    _mm_set1_epi16(128));
  return _mm_srli_epi16(sum, 8);
}

inline __m128i Mix4(__m128i a, __m128i b, __m128i wLo, __m128i wHi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = Mix16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLo);
  const __m128i hi = Mix16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHi);
  return _mm_packus_epi16(lo, hi);
}

}  // namespace
#endif

void DrawScaled(QImage& out, const QImage& src, const QRectF& target) {
  if (target.width() <= 0 || target.height() <= 0 || src.isNull()) return;
  // A pixel belongs to the target when its centre does, right edge excluded, so rectangles sharing
  // an edge neither overlap nor leave a gap. The clamp keeps the conversion to int in range.
  auto first = [](double v) { return int(std::ceil(std::clamp(v - 0.5, -1e6, 1e6))); };
  const int x0 = std::max(0, first(target.left())),
            x1 = std::min(out.width(), first(target.right()));
  const int y0 = std::max(0, first(target.top())),
            y1 = std::min(out.height(), first(target.bottom()));
  if (x0 >= x1 || y0 >= y1) return;
  const double sx = src.width() / target.width(), sy = src.height() / target.height();
  std::vector<int> column(static_cast<size_t>(x1 - x0));
  bool identity = src.width() == x1 - x0;
  for (int x = x0; x < x1; ++x) {
    // Source width 100 drawn 50 wide from x = 10 gives sx = 2: pixel 10 reads column 1, pixel 11
    // column 3, pixel 59 column 99.
    const int c = std::clamp(int((x + 0.5 - target.left()) * sx), 0, src.width() - 1);
    column[size_t(x - x0)] = c;
    identity = identity && c == x - x0;
  }
  uint8_t* bits = out.bits();
  const qsizetype bpl = out.bytesPerLine();
  int lastRow = -1;
  for (int y = y0; y < y1; ++y) {
    const int r = std::clamp(int((y + 0.5 - target.top()) * sy), 0, src.height() - 1);
    uint32_t* o = Row(bits, bpl, y) + x0;
    // When enlarging, neighbouring rows often sample the same source row, so the finished row
    // above is copied. Starting lastRow at -1 keeps the first row from matching.
    if (r == lastRow) {
      std::memcpy(o, Row(bits, bpl, y - 1) + x0, size_t(x1 - x0) * 4);
      continue;
    }
    lastRow = r;
    const uint32_t* s = Row(src, r);
    if (identity) {
      std::memcpy(o, s, size_t(x1 - x0) * 4);
      continue;
    }
    const int* c = column.data();
    for (int i = 0, n = x1 - x0; i < n; ++i) o[i] = s[c[i]];
  }
}

void BlendRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, uint32_t w) {
  int i = 0;
#ifdef __SSE2__
  const __m128i vw = _mm_set1_epi16(short(w));
  // Both inputs are loaded before the store, so dst may be the same row as a or b.
  for (; i + 4 <= n; i += 4) Store(dst + i, Mix4(Load(a + i), Load(b + i), vw, vw));
#endif
  for (; i < n; ++i) dst[i] = Lerp(a[i], b[i], w);
}

void BlendRowColour(uint32_t* dst, const uint32_t* a, uint32_t colour, int n, uint32_t w) {
  int i = 0;
#ifdef __SSE2__
  const __m128i vw = _mm_set1_epi16(short(w));
  const __m128i c = _mm_set1_epi32(int(colour));
  for (; i + 4 <= n; i += 4) Store(dst + i, Mix4(Load(a + i), c, vw, vw));
#endif
  for (; i < n; ++i) dst[i] = Lerp(a[i], colour, w);
}

void BlendRowWeights(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* w,
                     int n) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 4 <= n; i += 4) {
    // Four 32-bit weights spread to the four 16-bit channels of their pixels.
    const __m128i w16 = _mm_packs_epi32(Load(w + i), Load(w + i));
    // Weights w0 w1 w2 w3 become w0 w0 w1 w1 w2 w2 w3 w3; the 32-bit unpacks then give four copies
    // of each.
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    Store(dst + i, Mix4(Load(a + i), Load(b + i), _mm_unpacklo_epi32(pairs, pairs),
                        _mm_unpackhi_epi32(pairs, pairs)));
  }
#endif
  for (; i < n; ++i) dst[i] = Lerp(a[i], b[i], w[i]);
}

// Each mask entry must be 0 or all ones: the SSE2 path selects bit by bit, while the tail only
// tests for non-zero.
void SelectRow(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* mask, int n) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 4 <= n; i += 4) {
    const __m128i m = Load(mask + i);
    Store(dst + i, _mm_or_si128(_mm_and_si128(m, Load(b + i)), _mm_andnot_si128(m, Load(a + i))));
  }
#endif
  for (; i < n; ++i) dst[i] = mask[i] ? b[i] : a[i];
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
  // The finaliser maps 0 to 0, so a constant is added first; a different one per position also
  // sets the arguments apart.
  uint32_t h = mix(a + 0x9E3779B9u);
  h = mix(h ^ (b + 0x7F4A7C15u));
  h = mix(h ^ (c + 0x94D049BBu));
  return mix(h ^ (d + 0xBF58476Du));
}

void MergeSpans(TSpans& spans, int width) {
  // Clip, drop empty runs, sort and join overlapping or touching ones.
  size_t n = 0;
  // Compacts in place; n never passes the element being read. At width 100, {-5,10} {40,30}
  // {10,20} {95,120} becomes {0,10} {10,20} {95,100}, then joins to {0,20} {95,100}.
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
  // x is the first pixel not yet written. For width 10 and the run {2,5}, pixels 0 to 1 come from
  // outside, 2 to 4 from in and 5 to 9 from outside; with no runs the whole row is outside.
  int x = 0;
  for (const TSpan& s : spans) {
    if (s.X0 > x) std::memcpy(dst + x, outside + x, size_t(s.X0 - x) * 4);
    std::memcpy(dst + s.X0, in + s.X0, size_t(s.X1 - s.X0) * 4);
    x = s.X1;
  }
  if (x < width) std::memcpy(dst + x, outside + x, size_t(width - x) * 4);
}

}  // namespace qv::fx
