#include "db/field_compare.h"

#include <cmath>
#include <cstring>

#include "db/byte_order.h"
#include "db/format.h"

namespace qv {

namespace {

size_t TextLen(const uint8_t* p, size_t n) {
  const void* z = std::memchr(p, 0, n);
  return z ? size_t(static_cast<const uint8_t*>(z) - p) : n;
}

// Reads one character: a single byte, or a lead byte 0x81-0xFE with its trail byte.
// Returns its sort key and advances i.
uint32_t NextChar(const uint8_t* p, size_t n, size_t& i, bool fold) {
  uint8_t c = p[i++];
  if (c >= 0x81 && c <= 0xFE && i < n) return (uint32_t(c) << 8) | p[i++];
  if (fold && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
  return c;
}

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareCp936Text(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                     TCompareOptions opt) {
  aLen = TextLen(a, aLen);
  bLen = TextLen(b, bLen);
  size_t i = 0, j = 0;
  while (i < aLen && j < bLen) {
    uint32_t x = NextChar(a, aLen, i, opt.CaseInsensitive);
    uint32_t y = NextChar(b, bLen, j, opt.CaseInsensitive);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i >= aLen && opt.Partial) return 0;  // every searched character matched
  if (i >= aLen && j >= bLen) return 0;
  return i >= aLen ? -1 : 1;
}

int CompareFieldValues(int type, const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                       TCompareOptions opt) {
  auto need = [&](size_t w) { return aLen >= w && bLen >= w; };
  switch (type) {
    case ftString:
    case ftFixedChar:
      return CompareCp936Text(a, aLen, b, bLen, opt);
    case ftSmallint:
      if (!need(2)) break;
      return Cmp(int16_t(LoadLE16(a)), int16_t(LoadLE16(b)));
    case ftWord:
      if (!need(2)) break;
      return Cmp(LoadLE16(a), LoadLE16(b));
    case ftBoolean:
      if (!need(2)) break;
      return Cmp(LoadLE16(a) != 0, LoadLE16(b) != 0);
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      if (!need(4)) break;
      return Cmp(LoadLE32(a), LoadLE32(b));
    case ftLargeint:
      if (!need(8)) break;
      return Cmp(LoadLE64(a), LoadLE64(b));
    case ftFloat:
    case ftCurrency:
    case ftDateTime: {
      if (!need(8)) break;
      double x = LoadLEDouble(a), y = LoadLEDouble(b);
      if (std::isnan(x) || std::isnan(y)) return Cmp(std::isnan(y), std::isnan(x));
      return Cmp(x, y);
    }
    default:
      break;
  }
  // Blobs and anything else: bytes up to the first NUL.
  size_t la = TextLen(a, aLen), lb = TextLen(b, bLen);
  int c = std::memcmp(a, b, la < lb ? la : lb);
  if (c) return c < 0 ? -1 : 1;
  return Cmp(la, lb);
}

}  // namespace qv
