#include "base/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace qv {

namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One iconv conversion of a whole buffer. onInvalid decides what to do with an
// unconvertible input position: it appends a replacement and returns how many input
// bytes to skip, or returns 0 to fail the conversion.
template <typename OnInvalid>
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   OnInvalid onInvalid) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: unsupported encoding");
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  size_t used = 0;
  std::optional<std::string> result;
  for (;;) {
    char* outp = out.data() + used;
    size_t outLeft = out.size() - used;
    size_t r = iconv(cd, inLeft ? &inp : nullptr, &inLeft, &outp, &outLeft);
    used = out.size() - outLeft;
    if (r != size_t(-1)) {
      if (inLeft == 0) {
        out.resize(used);
        result = std::move(out);
        break;
      }
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (a truncated sequence at the end).
    out.resize(used);
    size_t skip = onInvalid(out, std::string_view(inp, inLeft));
    if (skip == 0) break;
    used = out.size();
    out.resize(used + inLeft * 2 + 16);
    inp += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    if (inLeft == 0) {
      out.resize(used);
      result = std::move(out);
      break;
    }
  }
  iconv_close(cd);
  return result;
}

size_t Utf8SeqLen(std::string_view s) {
  unsigned char c = s[0];
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n <= s.size() ? n : s.size();
}

}  // namespace

std::string Cp936ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  return *Convert("UTF-8", "CP936", bytes, [](std::string& out, std::string_view) {
    out += "\xEF\xBF\xBD";
    return size_t(1);
  });
}

std::optional<std::string> Utf8ToCp936(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert("CP936", "UTF-8", utf8, [](std::string&, std::string_view) { return size_t(0); });
}

std::string Utf8ToCp936Lossy(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return *Convert("CP936", "UTF-8", utf8, [](std::string& out, std::string_view rest) {
    out += '?';
    return Utf8SeqLen(rest);
  });
}

std::vector<size_t> Cp936Unencodable(std::string_view utf8) {
  std::vector<size_t> bad;
  if (IsAscii(utf8)) return bad;
  size_t index = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Utf8SeqLen(utf8.substr(i));
    // A stray or broken sequence is one unusable character per byte.
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) n = 1;
    ++index;
    if (!Utf8ToCp936(utf8.substr(i, n))) bad.push_back(index);
    i += n;
  }
  return bad;
}

std::string Utf16LEToUtf8(std::string_view bytes) {
  std::string out;
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) {
    return uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  };
  auto put = [&](uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      put(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(u);
    }
  }
  return out;
}

std::string Utf8ToUtf16LE(std::string_view s) {
  std::string out;
  auto put16 = [&](uint32_t u) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      put16(0xFFFD);
      ++i;
      continue;
    }
    if (i + len > s.size()) {
      put16(0xFFFD);
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not characters.
    if (ok &&
        ((len == 2 && cp < 0x80) || (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
         (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      put16(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put16(0xD800 + (cp >> 10));
      put16(0xDC00 + (cp & 0x3FF));
    } else {
      put16(cp);
    }
    i += len;
  }
  return out;
}

namespace {
inline char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = FoldAscii(c);
  return r;
}

}  // namespace qv
