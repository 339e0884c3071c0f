// The one typed comparison behind index keys, locate and filter operators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/byte_order.h"
#include "db/field_compare.h"
#include "db/format.h"

namespace qv {
namespace {

// Takes an int so that it serves both 16-bit types: I16(-1) and I16(65535) give the same two bytes
// FF FF, and only the field type passed along decides their order.
std::vector<uint8_t> I16(int v) {
  std::vector<uint8_t> b(2);
  StoreLE16(b.data(), uint16_t(v));
  return b;
}
std::vector<uint8_t> I32(int32_t v) {
  std::vector<uint8_t> b(4);
  StoreLE32(b.data(), uint32_t(v));
  return b;
}
std::vector<uint8_t> I64(int64_t v) {
  std::vector<uint8_t> b(8);
  StoreLE64(b.data(), uint64_t(v));
  return b;
}
std::vector<uint8_t> F64(double v) {
  std::vector<uint8_t> b(8);
  StoreLEDouble(b.data(), v);
  return b;
}
// Pads with NULs up to width and never cuts: Txt("abc", 11) is three letters and eight NULs, while
// Txt("abc") has no terminator at all, so the comparison must also stop at the given size.
std::vector<uint8_t> Txt(std::string s, size_t width = 0) {
  s.resize(std::max(width, s.size()), '\0');
  return {s.begin(), s.end()};
}

// Only the sign of a comparison result counts, so any positive value becomes 1 and any negative
// one -1.
int Sign(int c) {
  return (c > 0) - (c < 0);
}

TEST(FieldCompareTest, StoredValuesOfEveryType) {
  // The built-in operators call NaN unequal even to itself, which would leave sorted keys without
  // a consistent order; hence the fixed place before minus infinity.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* What;
    int Type;
    std::vector<uint8_t> A, B;
    // By position, the options fold case, allow a partial match and limit the compared prefix.
    // Partial matching is one-sided: searching ab in abc gives 0, but abcd against abc gives 1.
    TCompareOptions Opt;
    int Expected;
  } cases[] = {
      {"signed 16-bit", ftSmallint, I16(-1), I16(1), {}, -1},
      {"unsigned 16-bit", ftWord, I16(65535), I16(1), {}, 1},
      {"32-bit", ftInteger, I32(-100000), I32(5), {}, -1},
      {"auto-increment", ftAutoInc, I32(7), I32(7), {}, 0},
      {"64-bit", ftLargeint, I64(-(int64_t(1) << 40)), I64(1), {}, -1},
      {"Boolean: any nonzero is true", ftBoolean, I16(2), I16(1), {}, 0},
      {"Boolean: false first", ftBoolean, I16(0), I16(1), {}, -1},
      {"float", ftFloat, F64(-0.5), F64(0.25), {}, -1},
      {"NaN before every number", ftFloat, F64(nan), F64(-inf), {}, -1},
      {"NaN equals NaN", ftCurrency, F64(nan), F64(nan), {}, 0},
      {"date", ftDate, I32(732500), I32(732499), {}, 1},
      {"time", ftTime, I32(0), I32(1000), {}, -1},
      {"date-time", ftDateTime, F64(6.3e13), F64(6.3e13 + 1), {}, -1},
      {"text up to the NUL", ftString, Txt("abc", 11), Txt("abc"), {}, 0},
      {"text: upper case first", ftString, Txt("B"), Txt("a"), {}, -1},
      {"text: case folded", ftString, Txt("B"), Txt("a"), {true}, 1},
      {"text: shorter first", ftFixedChar, Txt("ab"), Txt("abc"), {}, -1},
      {"partial: searched length", ftString, Txt("ab"), Txt("abc"), {false, true}, 0},
      {"partial: longer search", ftString, Txt("abcd"), Txt("abc"), {false, true}, 1},
      {"prefix on both sides", ftString, Txt("abX"), Txt("abY"), {false, false, 2}, 0},
      {"double-byte after ASCII", ftString, Txt("\xB1\xB1"), Txt("z"), {}, 1},
      // 0x81 0x61 and 0x81 0x41 are two Chinese characters whose trail bytes look like
      // "a" and "A": folding must not make them equal.
      {"trail bytes never fold", ftString, Txt("\x81\x61"), Txt("\x81\x41"), {true}, 1},
      {"blob compares as text", ftBlob, Txt("ABC"), Txt("abc"), {true}, 0},
      {"memo compares as text", ftMemo, Txt("b"), Txt("a\xB1\xB1"), {}, 1},
  };
  // Text compares as unsigned bytes: lead byte 0xB1 sorts after z (0x7A), where a signed char
  // would put it first.
  for (const auto& c : cases)
    EXPECT_EQ(
        Sign(CompareFieldValues(c.Type, c.A.data(), c.A.size(), c.B.data(), c.B.size(), c.Opt)),
        c.Expected)
        << c.What;
}

TEST(FieldCompareTest, ValuesOfDifferentTypes) {
  // Fills the integer or the float slot according to the type and leaves the other at 0, with
  // empty text.
  auto v = [](int type, int64_t i, double f) { return TTypedValue{type, i, f, {}}; };
  const struct {
    const char* What;
    TTypedValue A, B;
    // 2^53 + 1 has no exact double; converting it would round to 9007199254740992 and wrongly give
    // 0. Dates count days and date-times milliseconds, so a date is scaled by 86400000 before the
    // two are compared.
    int Expected;
  } cases[] = {
      {"integer against float, exactly", v(ftLargeint, (int64_t(1) << 53) + 1, 0),
       v(ftFloat, 0, 9007199254740992.0), 1},
      {"float against integer", v(ftCurrency, 0, 2.5), v(ftSmallint, 2, 0), 1},
      {"integer against a fraction", v(ftInteger, -3, 0), v(ftFloat, 0, -2.5), -1},
      {"integer against NaN", v(ftInteger, 0, 0), v(ftFloat, 0, std::nan("")), 1},
      {"word against smallint", v(ftWord, 65535, 0), v(ftSmallint, -1, 0), 1},
      {"date at midnight equals the date-time", v(ftDate, 732500, 0),
       v(ftDateTime, 0, 732500.0 * 86400000), 0},
      {"date before a later time that day", v(ftDate, 732500, 0),
       v(ftDateTime, 0, 732500.0 * 86400000 + 1), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareTypedValues(c.A, c.B, {})), c.Expected) << c.What;
    // Swapping the operands must flip the sign, and equal values must stay 0, whichever type comes
    // first.
    EXPECT_EQ(Sign(CompareTypedValues(c.B, c.A, {})), -c.Expected) << c.What << " (swapped)";
  }
}

}  // namespace
}  // namespace qv
