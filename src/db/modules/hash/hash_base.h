// Base of the hash classes and the digest text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// Digest text formats. Any other number gives the digest bytes themselves as text.
inline constexpr int kDigestDefault = 0;  // same as kDigestBase64
inline constexpr int kDigestHex = 16;     // upper-case hex, two digits per byte
inline constexpr int kDigestBase64 = 64;  // the engine's own base64 form

// The engine's base64 form: groups of three bytes, trailing zero digits of a group not
// written (three zero bytes write nothing), then "==" or "=" for a short last group.
std::string Base64FormText(const uint8_t* data, size_t size);
// Digest bytes as text in the given format.
std::string DigestText(const uint8_t* data, size_t size, int format);

// A hash computes one digest at a time: Init, any number of Calc, Done, then read
// DigestKey(). The digest is zeroed when the object is freed.
class THash {
 public:
  static constexpr size_t kMaxDigestSize = 20;

  THash() = default;
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;
  virtual ~THash();

  virtual void Init() = 0;
  virtual void Calc(const uint8_t* data, size_t size) = 0;
  virtual void Done() = 0;
  virtual size_t DigestKeySize() const = 0;

  // The digest of the last Done(); writable so a caller can overwrite it in place.
  uint8_t* DigestKey() { return FDigest; }
  std::string DigestStr(int format = kDigestDefault) const;

  // Init, Calc over the bytes, Done; returns the digest text.
  std::string CalcBuffer(const uint8_t* data, size_t size, int format = kDigestDefault);
  std::string CalcString(const std::string& text, int format = kDigestDefault);

 protected:
  uint8_t FDigest[kMaxDigestSize] = {};
};

// Fills memory with zeros in a way the compiler may not drop.
void WipeBytes(void* p, size_t size);

}  // namespace qv
