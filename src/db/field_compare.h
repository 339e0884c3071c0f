// Typed comparison of field values: the one comparison used by index key searches,
// unique checks, record location and the filter expressions' comparison operators.
//
// Text collation: code page 936 character order (for the common Chinese characters this
// is pinyin order, as the Chinese Windows collation gives), comparing character by
// character; with CaseInsensitive, ASCII letters fold to upper case. Double-byte
// characters are never split, so a trail byte that looks like an ASCII letter is never
// folded. Blob and memo values compare as text.
//
// Numbers compare by value across all numeric types; a date compares with a date-time
// at its midnight; Booleans compare false < true. NaN orders before every number and
// equals NaN, so the order stays total for index searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

struct TCompareOptions {
  bool CaseInsensitive = false;
  // Text compares only as many characters as the searched value (a) has.
  bool Partial = false;
  // When 0 or more: text compares only the first PrefixLen characters of both sides.
  int PrefixLen = -1;
};

// What kind of value a field type holds, as far as comparison and arithmetic go.
enum TValueClass { vcOther, vcText, vcNumber, vcBoolean, vcDate, vcTime, vcDateTime };
TValueClass ValueClassOf(int fieldType);

// A value in the scale of the stored form: day numbers for dates, milliseconds since
// midnight for times, milliseconds (as a float) for date-times, code page 936 bytes for
// text. Text is a view: it borrows the bytes it was made from.
struct TTypedValue {
  int Type = 0;           // field type code
  int64_t Int = 0;        // integer types, Boolean (0 or 1), date, time
  double Float = 0;       // float, currency, date-time
  std::string_view Text;  // text and blob types, up to the first NUL
};

// Decodes a stored value of the given type. Text stops at the first NUL; a buffer too
// short for a fixed-width type reads as 0. The result borrows p.
TTypedValue DecodeFieldValue(int fieldType, const uint8_t* p, size_t len);

// Negative when a orders before b, 0 when equal, positive otherwise. Values of classes
// that do not compare with each other order by class (a stable, arbitrary order).
int CompareTypedValues(const TTypedValue& a, const TTypedValue& b, TCompareOptions opt);

// Both values in their stored form (little-endian numbers, text padded with NULs).
int CompareFieldValues(int fieldType, const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                       TCompareOptions opt);

// Compares two code page 936 texts (each up to its first NUL or its length).
int CompareCp936Text(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                     TCompareOptions opt);

// Length in bytes of the first n characters of a code page 936 text (all of it when it
// has fewer). A lead byte at the very end counts as one character.
size_t Cp936PrefixBytes(std::string_view text, size_t n);
size_t Cp936CharCount(std::string_view text);

}  // namespace qv
