// Code page 936 (GBK) <-> UTF-8. The database stores names and 8-bit text in code
// page 936; everything inside the program is UTF-8. Convert at the edges only: GBK
// trail bytes overlap ASCII letters, so raw bytes must never be compared as ASCII.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Decodes code page 936 bytes. Bytes that do not form a valid character become U+FFFD.
std::string Cp936ToUtf8(std::string_view bytes);
// Encodes UTF-8 text as code page 936; nullopt when a character has no code page 936
// form or the input is not valid UTF-8.
std::optional<std::string> Utf8ToCp936(std::string_view utf8);
// As above, but characters without a code page 936 form become '?'. Fine for names and
// text shown to people; never for secrets, where it would make different texts equal.
std::string Utf8ToCp936Lossy(std::string_view utf8);
// The 1-based character positions of utf8 that have no code page 936 form (a byte that
// is not valid UTF-8 counts as one such character); empty when Utf8ToCp936 succeeds.
// Positions only, never the characters: callers report them for secrets too.
std::vector<size_t> Cp936Unencodable(std::string_view utf8);

// UTF-16LE bytes <-> UTF-8 (the settings record's wide texts). Unpaired surrogates
// decode as U+FFFD.
std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LE(std::string_view utf8);

// Case-insensitive equality of names: ASCII letters fold, other characters compare
// exactly. Works on UTF-8, where no byte of a multi-byte sequence is ASCII.
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view s);

}  // namespace qv
