// Text operations of filter expressions. Filter values are code page 936 bytes (the
// stored form of the database's text); every operation walks whole characters, so a
// trail byte that looks like an ASCII letter, "%" or "_" is never taken for one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Encodes the UTF-8 text of a filter constant as code page 936. A character without a
// code page 936 form, and a byte that is not UTF-8, becomes the byte 0xFF, which no
// stored text holds: such a constant never equals a stored value.
std::string FilterTextToCp936(std::string_view utf8);

// The first n characters of UTF-8 text; a byte that starts no valid sequence counts as
// one character.
std::string_view Utf8Prefix(std::string_view utf8, size_t n);

// Characters before the first "*", or -1 when the text has none.
int StarPosition(std::string_view cp936);

// ASCII letters a-z to A-Z (upper) or A-Z to a-z; other characters unchanged.
void ChangeCaseCp936(std::string_view in, bool upper, std::string& out);

// Blanks and control characters (codes up to 32) removed at the start and/or the end.
std::string_view TrimCp936(std::string_view s, bool left, bool right);

// Up to length characters from the 1-based position start. A start of 0 or below, a
// start past the last character, or a length of 0 or below gives the empty text.
std::string_view SubstringCp936(std::string_view s, int64_t start, int64_t length);

// SQL LIKE: "%" any run of characters (also none), "_" exactly one character, everything
// else itself (ASCII letters folded to upper case when caseInsensitive). Runs in
// O(text x pattern) time at worst, never exponentially.
bool LikeCp936(std::string_view text, std::string_view pattern, bool caseInsensitive);

}  // namespace qv
