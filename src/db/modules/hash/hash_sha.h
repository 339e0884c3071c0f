// SHA-0: the first Secure Hash Algorithm (FIPS 180, 1993), whose message schedule has
// no one-bit rotation. It is not SHA-1 and no common library offers it, so it is
// computed here. The digest is the five chaining words, big-endian.
#pragma once

#include "db/modules/hash/hash_ripemd.h"

namespace qv {

class THash_SHA : public THash_RipeMD160 {
 public:
  THash_SHA() { Init(); }
  ~THash_SHA() override;
  void Init() override;
  void Calc(const uint8_t* data, size_t size) override;
  void Done() override;
  size_t DigestKeySize() const override { return 20; }

 private:
  void Transform(const uint8_t* block);

  uint32_t FState[5];
  uint8_t FBuffer[64];
  uint64_t FCount = 0;  // bytes fed so far
};

}  // namespace qv
