// Typed comparison of stored field values: the one comparison used by index key
// searches, unique checks and record location. Values are in their stored form
// (little-endian numbers, code page 936 text padded with NULs).
//
// Text collation: code page 936 character order (for the common Chinese characters this
// is pinyin order, as the Chinese Windows collation gives), comparing character by
// character; with caseInsensitive, ASCII letters fold. Double-byte characters are never
// split, so a trail byte that looks like an ASCII letter is never folded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

struct TCompareOptions {
  bool CaseInsensitive = false;
  // Text compares only as many characters as the searched value (a) has.
  bool Partial = false;
};

// Negative when a orders before b, 0 when equal, positive otherwise.
int CompareFieldValues(int fieldType, const uint8_t* a, size_t aLen, const uint8_t* b,
                       size_t bLen, TCompareOptions opt);

// Compares two code page 936 texts (each up to its first NUL or its length).
int CompareCp936Text(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                     TCompareOptions opt);

}  // namespace qv
