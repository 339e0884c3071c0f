#include "db/filter_text.h"

#include "db/field_compare.h"
#include "base/text_codec.h"

namespace qv {

namespace {

bool IsLead(uint8_t c) {
  return c >= 0x81 && c <= 0xFE;
}

// Byte length of the character at i (2 for a lead byte with its trail byte).
size_t CharLen(std::string_view s, size_t i) {
  return (IsLead(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

uint32_t CharKey(std::string_view s, size_t i, bool fold) {
  uint8_t c = uint8_t(s[i]);
  if (CharLen(s, i) == 2) return (uint32_t(c) << 8) | uint8_t(s[i + 1]);
  if (fold && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
  return c;
}

// Length of the valid UTF-8 sequence at i, or 0 when none starts there.
size_t Utf8SeqLen(std::string_view s, size_t i) {
  const uint8_t c = uint8_t(s[i]);
  size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const uint8_t cc = uint8_t(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((len == 2 && cp < 0x80) || (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return len;
}

}  // namespace

std::string FilterTextToCp936(std::string_view utf8) {
  if (auto whole = Utf8ToCp936(utf8)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = Utf8SeqLen(utf8, i);
    if (len == 0) {
      out += '\xFF';
      ++i;
      continue;
    }
    auto one = Utf8ToCp936(utf8.substr(i, len));
    out += one ? *one : std::string("\xFF");
    i += len;
  }
  return out;
}

std::string_view Utf8Prefix(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    const size_t len = Utf8SeqLen(s, i);
    i += len ? len : 1;
  }
  return s.substr(0, i);
}

int StarPosition(std::string_view s) {
  int chars = 0;
  for (size_t i = 0; i < s.size(); i += CharLen(s, i), ++chars)
    if (s[i] == '*') return chars;
  return -1;
}

void ChangeCaseCp936(std::string_view in, bool upper, std::string& out) {
  out.assign(in);
  for (size_t i = 0; i < out.size(); i += CharLen(out, i)) {
    char& c = out[i];
    if (upper && c >= 'a' && c <= 'z') c = char(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = char(c + 32);
  }
}

std::string_view TrimCp936(std::string_view s, bool left, bool right) {
  // Trail bytes are 0x40 and above, so trimming bytes up to 32 never splits a character.
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && uint8_t(s[b]) <= 32) ++b;
  if (right)
    while (e > b && uint8_t(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string_view SubstringCp936(std::string_view s, int64_t start, int64_t length) {
  if (start < 1 || length < 1) return {};
  const size_t from = Cp936PrefixBytes(s, size_t(start - 1));
  if (from >= s.size()) return {};
  std::string_view rest = s.substr(from);
  return rest.substr(0, Cp936PrefixBytes(rest, size_t(length)));
}

bool LikeCp936(std::string_view t, std::string_view p, bool ci) {
  // Greedy matching with one resume point: the last "%" seen and where the text stood.
  // A later "%" supersedes the earlier one, which is what keeps this linear per resume.
  size_t ti = 0, pi = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '%') {
      starP = ++pi;
      starT = ti;
      if (pi == p.size()) return true;  // a final "%" matches whatever is left
      continue;
    }
    if (pi < p.size() && (p[pi] == '_' || CharKey(p, pi, ci) == CharKey(t, ti, ci))) {
      pi += CharLen(p, pi);
      ti += CharLen(t, ti);
      continue;
    }
    if (starP == std::string_view::npos) return false;
    pi = starP;
    starT += CharLen(t, starT);
    ti = starT;
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  return pi == p.size();
}

}  // namespace qv
