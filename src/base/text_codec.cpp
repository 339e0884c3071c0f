#include "base/text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace qv {

namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// ICU's converter for code page 936 (Windows' GBK table, byte 0x80 the euro sign): it
// comes with the ICU data every show's player carries, so the conversion needs none of
// the host's iconv modules.
struct TConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TConverterClose>;

TConverter OpenCp936() {
  UErrorCode err = U_ZERO_ERROR;
  TConverter c(ucnv_open("windows-936-2000", &err));
  if (U_FAILURE(err) || !c) throw std::runtime_error("ICU: no code page 936 converter");
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  return c;
}

// ICU's table also gives the user-defined areas of code page 936 private-use characters;
// like the GBK table of the C library this program always used, those bytes are taken as
// invalid, so stored texts decode and encode as before.
bool IsPrivateUse(UChar32 cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

void AppendUtf8(std::string& out, UChar32 cp) {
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
}

// Strict UTF-8 -> code page 936; nullopt on invalid UTF-8 or a character without a form.
std::optional<std::string> EncodeStrict(std::string_view utf8) {
  UErrorCode err = U_ZERO_ERROR;
  int32_t units = 0;
  u_strFromUTF8(nullptr, 0, &units, utf8.data(), int32_t(utf8.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return std::nullopt;
  std::u16string u(size_t(units), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8(u.data(), units, nullptr, utf8.data(), int32_t(utf8.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  for (char16_t unit : u)
    if (IsPrivateUse(unit)) return std::nullopt;
  TConverter c = OpenCp936();
  std::string out(u.size() * 2 + 16, '\0');
  err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c.get(), out.data(), int32_t(out.size()), u.data(),
                              int32_t(u.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(size_t(n));
  return out;
}

size_t Utf8SeqLen(std::string_view s) {
  unsigned char c = s[0];
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return n <= s.size() ? n : s.size();
}

}  // namespace

std::string Cp936ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  // One character at a time: a byte that does not start a character becomes U+FFFD and
  // the conversion goes on with the next byte.
  TConverter c = OpenCp936();
  std::string out;
  const char* src = bytes.data();
  const char* end = bytes.data() + bytes.size();
  while (src < end) {
    const char* before = src;
    UErrorCode err = U_ZERO_ERROR;
    UChar32 cp = ucnv_getNextUChar(c.get(), &src, end, &err);
    if (U_FAILURE(err) || IsPrivateUse(cp) || src <= before) {
      out += "\xEF\xBF\xBD";
      src = before + 1;
      ucnv_resetToUnicode(c.get());
      continue;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::optional<std::string> Utf8ToCp936(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return EncodeStrict(utf8);
}

std::string Utf8ToCp936Lossy(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (auto whole = EncodeStrict(utf8)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Utf8SeqLen(utf8.substr(i));
    if (auto one = EncodeStrict(utf8.substr(i, n)))
      out += *one;
    else
      out += '?';
    i += n;
  }
  return out;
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
  auto put = [&](uint32_t cp) { AppendUtf8(out, UChar32(cp)); };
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
