#include "video/frame_convert.h"

namespace qv {
namespace {

// The BT.709 matrix scaled to limited range, in 1/16384ths. Luma: 219/255 of
// (0.2126, 0.7152, 0.0722). Chroma: 224/255 of the colour differences; each row sums to
// zero, so grey has no colour.
constexpr int kYR = 2992, kYG = 10063, kYB = 1016;
constexpr int kUR = -1649, kUG = -5547, kUB = 7196;
constexpr int kVR = 7196, kVG = -6536, kVB = -660;

inline uint8_t Luma(const uint8_t* p) {
  return uint8_t((kYR * p[2] + kYG * p[1] + kYB * p[0] + (16 << 14) + (1 << 13)) >> 14);
}

// Two lines of pixels (b may be a itself for an odd last line) into their two luma lines
// and one line of each chroma.
__attribute__((always_inline)) inline void LinesOf(const uint8_t* __restrict a,
                                                   const uint8_t* __restrict b, int width,
                                                   uint8_t* __restrict ya, uint8_t* __restrict yb,
                                                   uint8_t* __restrict u, uint8_t* __restrict v) {
  for (int x = 0; x < width; ++x) ya[x] = Luma(a + 4 * x);
  if (yb)
    for (int x = 0; x < width; ++x) yb[x] = Luma(b + 4 * x);
  // Sums of four pixels: the coefficients' 1/16384ths and the factor four make 2^16.
  const int pairs = width / 2;
  for (int x = 0; x < pairs; ++x) {
    const uint8_t* p = a + 8 * x;
    const uint8_t* q = b + 8 * x;
    const int B = p[0] + p[4] + q[0] + q[4];
    const int G = p[1] + p[5] + q[1] + q[5];
    const int R = p[2] + p[6] + q[2] + q[6];
    u[x] = uint8_t((kUR * R + kUG * G + kUB * B + (128 << 16) + (1 << 15)) >> 16);
    v[x] = uint8_t((kVR * R + kVG * G + kVB * B + (128 << 16) + (1 << 15)) >> 16);
  }
  if (width % 2) {  // the last column counted twice
    const uint8_t* p = a + 4 * (width - 1);
    const uint8_t* q = b + 4 * (width - 1);
    const int B = 2 * (p[0] + q[0]), G = 2 * (p[1] + q[1]), R = 2 * (p[2] + q[2]);
    u[pairs] = uint8_t((kUR * R + kUG * G + kUB * B + (128 << 16) + (1 << 15)) >> 16);
    v[pairs] = uint8_t((kVR * R + kVG * G + kVB * B + (128 << 16) + (1 << 15)) >> 16);
  }
}

// The same compiled for AVX2 and for any x86-64, the one the processor runs chosen once.
// (Chosen by hand rather than by the loader, whose resolver would run before a sanitizer's
// runtime is up.)
using TLines = void (*)(const uint8_t*, const uint8_t*, int, uint8_t*, uint8_t*, uint8_t*,
                        uint8_t*);
__attribute__((target("avx2"))) void LinesAvx2(const uint8_t* a, const uint8_t* b, int width,
                                               uint8_t* ya, uint8_t* yb, uint8_t* u, uint8_t* v) {
  LinesOf(a, b, width, ya, yb, u, v);
}
void LinesAnyCpu(const uint8_t* a, const uint8_t* b, int width, uint8_t* ya, uint8_t* yb,
                 uint8_t* u, uint8_t* v) {
  LinesOf(a, b, width, ya, yb, u, v);
}
TLines ChooseLines() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? LinesAvx2 : LinesAnyCpu;
}

}  // namespace

void ConvertBgraTo420(const uint8_t* bgra, ptrdiff_t stride, int width, int height,
                      const TPlanes420& out) {
  static const TLines Lines = ChooseLines();
  for (int y = 0; y < height; y += 2) {
    const uint8_t* a = bgra + stride * y;
    const bool pair = y + 1 < height;
    Lines(a, pair ? a + stride : a, width, out.Y + out.YStride * y,
          pair ? out.Y + out.YStride * (y + 1) : nullptr, out.U + out.UStride * (y / 2),
          out.V + out.VStride * (y / 2));
  }
}

}  // namespace qv
