/*
 * Supplies the steps the hash classes share: CalcString passes its bytes to CalcBuffer, which runs
 * the derived class's Init, Calc and Done and then turns FDigest into text. DigestText picks the
 * form and sends base64 to Base64FormText.
 */
#include "db/modules/hash/hash_base.h"

#include <string.h>

namespace qv {

namespace {
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

void WipeBytes(void* p, size_t size) {
  if (size) explicit_bzero(p, size);
}

std::string Base64FormText(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  // The single byte 4 makes the group 0x040000: the first digit is B, all bits below it are zero,
  // so the result is "B==" where common base64 writes "BA==".
  for (size_t i = 0; i < size; i += 3) {
    uint32_t group = uint32_t(data[i]) << 16;
    if (i + 1 < size) group |= uint32_t(data[i + 1]) << 8;
    if (i + 2 < size) group |= data[i + 2];
    // Write digits from the highest while any bit not yet written is set.
    for (int shift = 18; shift >= 0 && (group & ((1u << (shift + 6)) - 1)) != 0; shift -= 6)
      out += kBase64Digits[(group >> shift) & 63];
  }
  if (size % 3 == 1) out += "==";
  if (size % 3 == 2) out += "=";
  return out;
}

std::string DigestText(const uint8_t* data, size_t size, int format) {
  if (format == kDigestDefault || format == kDigestBase64) return Base64FormText(data, size);
  if (format == kDigestHex) {
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
      out += kHexDigits[data[i] >> 4];
      out += kHexDigits[data[i] & 15];
    }
    return out;
  }
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Clears the digest only; the working state of a derived class is not touched here.
THash::~THash() {
  WipeBytes(FDigest, sizeof FDigest);
}

std::string THash::DigestStr(int format) const {
  return DigestText(FDigest, DigestKeySize(), format);
}

std::string THash::CalcBuffer(const uint8_t* data, size_t size, int format) {
  Init();
  Calc(data, size);
  Done();
  return DigestStr(format);
}

std::string THash::CalcString(const std::string& text, int format) {
  return CalcBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), format);
}

}  // namespace qv
