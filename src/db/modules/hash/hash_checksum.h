// CRC-32 as in zlib and ISO-HDLC, computed by zlib.
#pragma once

#include "db/modules/hash/hash_base.h"

namespace qv {

class THash_CRC32 : public THash {
 public:
  THash_CRC32() { Init(); }
  void Init() override;
  void Calc(const uint8_t* data, size_t size) override;
  // The digest is the 32-bit checksum, big-endian (its hex text reads as the number).
  void Done() override;
  size_t DigestKeySize() const override { return 4; }

  // CRC-32 of one buffer; data may be null when size is 0.
  static uint32_t Checksum(const uint8_t* data, size_t size);

 private:
  uint32_t FCRC = 0;
};

}  // namespace qv
