// Blowfish (Schneier, 1993): 8-byte blocks, keys up to 56 bytes, big-endian halves.
// The primitive is libgcrypt's, which implements the standard schedule for every key
// length from 1 to 56 bytes.
#pragma once

#include "db/modules/cipher/gcrypt_block.h"

namespace qv {

class TEnc_Blowfish : public TGcryptEncrypt {
 public:
  TEnc_Blowfish();
  const char* ClassName() const override { return "TEnc_Blowfish"; }
  size_t BlockSize() const override { return 8; }
  size_t MaxKeySize() const override { return 56; }
  size_t KeyScheduleSize() const override { return 4168; }

 protected:
  void SetupKey(const uint8_t* key, size_t keySize) override;
};

}  // namespace qv
