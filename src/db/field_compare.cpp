/*
 * Decodes stored field bytes into typed values and orders two of them with a three-way result. The
 * value classes of the two sides pick the path: numbers compare by value, text character by
 * character, and dates, times and Booleans by their stored number. Raw text pairs skip the
 * decoding and go straight to the character walk. The walk, the prefix cut and the character count
 * must step over lead and trail bytes by the same rule, or a cut could split a character.
 */
#include "db/field_compare.h"

#include <cmath>
#include <cstring>

#include "base/byte_order.h"
#include "db/format.h"

namespace qv {

namespace {

std::string_view TextOf(const uint8_t* p, size_t n) {
  if (n == 0) return {};  // an empty value may have no buffer at all
  const void* z = std::memchr(p, 0, n);
  if (z) n = size_t(static_cast<const uint8_t*>(z) - p);
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

// Leaves out 0x80 and 0xFF, which therefore count as single bytes.
bool IsLeadByte(uint8_t c) {
  return c >= 0x81 && c <= 0xFE;
}

// Reads one character: a single byte, or a lead byte 0x81-0xFE with its trail byte.
// Returns its sort key and advances i.
uint32_t NextChar(std::string_view s, size_t& i, bool fold) {
  uint8_t c = uint8_t(s[i++]);
  // The pair becomes one key, so B0 A1 gives 0xB0A1, above every single-byte key. A lead byte with
  // nothing after it falls through and counts alone.
  if (IsLeadByte(c) && i < s.size()) return (uint32_t(c) << 8) | uint8_t(s[i++]);
  if (fold && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
  return c;
}

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CmpDouble(double x, double y) {
  // Swapping the arguments makes NaN the smaller side: x NaN against y 1.0 gives Cmp(false, true),
  // which is -1. Two NaNs give 0.
  if (std::isnan(x) || std::isnan(y)) return Cmp(std::isnan(y), std::isnan(x));
  return Cmp(x, y);
}

// Exact comparison of an integer with a float (no rounding of either side).
int CmpIntDouble(int64_t a, double b) {
  if (std::isnan(b)) return 1;
  // Both range checks must precede the cast, because converting a double outside int64 is
  // undefined. The upper test uses >= since 2^63 itself does not fit, while -2^63 does.
  if (b >= 9223372036854775808.0) return -1;
  if (b < -9223372036854775808.0) return 1;
  const double t = std::trunc(b);
  const int64_t bi = int64_t(t);
  if (a != bi) return a < bi ? -1 : 1;
  // The whole parts are equal here, so the fraction decides: 3 against 3.5 gives -1, and -3
  // against -3.5 gives 1.
  const double frac = b - t;
  return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

bool HoldsFloat(int type) {
  return type == ftFloat || type == ftCurrency;
}

int CompareText(std::string_view a, std::string_view b, TCompareOptions opt) {
  // A PrefixLen of 0 or more overrides Partial. With Partial, "ab" against "abc" cuts b to "ab"
  // and gives 0, and an empty a equals any b.
  if (opt.PrefixLen >= 0) {
    a = a.substr(0, Cp936PrefixBytes(a, size_t(opt.PrefixLen)));
    b = b.substr(0, Cp936PrefixBytes(b, size_t(opt.PrefixLen)));
  } else if (opt.Partial) {
    b = b.substr(0, Cp936PrefixBytes(b, Cp936CharCount(a)));
  }
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t x = NextChar(a, i, opt.CaseInsensitive);
    uint32_t y = NextChar(b, j, opt.CaseInsensitive);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i >= a.size() && j >= b.size()) return 0;
  return i >= a.size() ? -1 : 1;
}

}  // namespace

// For the bytes 41 B0 A1 42 and n = 2 the steps are 1 and 2, so the result is 3.
size_t Cp936PrefixBytes(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k)
    i += (IsLeadByte(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
  return i;
}

size_t Cp936CharCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n)
    i += (IsLeadByte(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
  return n;
}

TValueClass ValueClassOf(int type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
      return vcText;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
    case ftLargeint:
      return vcNumber;
    case ftBoolean:
      return vcBoolean;
    case ftDate:
      return vcDate;
    case ftTime:
      return vcTime;
    case ftDateTime:
      return vcDateTime;
    default:
      return IsBlobType(type) ? vcText : vcOther;
  }
}

TTypedValue DecodeFieldValue(int type, const uint8_t* p, size_t len) {
  TTypedValue v;
  v.Type = type;
  auto has = [&](size_t w) { return len >= w; };
  switch (type) {
    case ftSmallint:
      // The cast keeps the sign: bytes FF FF read as -1 here but as 65535 for ftWord.
      v.Int = has(2) ? int16_t(LoadLE16(p)) : 0;
      break;
    case ftWord:
      v.Int = has(2) ? LoadLE16(p) : 0;
      break;
    case ftBoolean:
      v.Int = has(2) && LoadLE16(p) != 0;
      break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      v.Int = has(4) ? LoadLE32(p) : 0;
      break;
    case ftLargeint:
      v.Int = has(8) ? LoadLE64(p) : 0;
      break;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      v.Float = has(8) ? LoadLEDouble(p) : 0.0;
      break;
    default:
      v.Text = TextOf(p, len);
      break;
  }
  return v;
}

int CompareTypedValues(const TTypedValue& a, const TTypedValue& b, TCompareOptions opt) {
  const TValueClass ca = ValueClassOf(a.Type), cb = ValueClassOf(b.Type);
  if (ca == vcNumber && cb == vcNumber) {
    const bool fa = HoldsFloat(a.Type), fb = HoldsFloat(b.Type);
    if (fa && fb) return CmpDouble(a.Float, b.Float);
    // The helper takes the integer first, so the sides are swapped and the sign is turned back.
    if (fa) return -CmpIntDouble(b.Int, a.Float);
    if (fb) return CmpIntDouble(a.Int, b.Float);
    return Cmp(a.Int, b.Int);
  }
  if (ca == vcText && cb == vcText) return CompareText(a.Text, b.Text, opt);
  if (ca == cb) {
    if (ca == vcOther) return CompareText(a.Text, b.Text, {});
    if (ca == vcDateTime) return CmpDouble(a.Float, b.Float);
    return Cmp(a.Int, b.Int);  // Boolean, date, time
  }
  // A date is the date-time at its midnight.
  if (ca == vcDate && cb == vcDateTime) return CmpDouble(double(a.Int) * 86400000.0, b.Float);
  if (ca == vcDateTime && cb == vcDate) return CmpDouble(a.Float, double(b.Int) * 86400000.0);
  // The classes are unrelated here, so enum order decides: text (1) comes before number (2).
  return Cmp(int(ca), int(cb));
}

int CompareFieldValues(int type, const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                       TCompareOptions opt) {
  return CompareTypedValues(DecodeFieldValue(type, a, aLen), DecodeFieldValue(type, b, bLen), opt);
}

int CompareCp936Text(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                     TCompareOptions opt) {
  return CompareText(TextOf(a, aLen), TextOf(b, bLen), opt);
}

}  // namespace qv
