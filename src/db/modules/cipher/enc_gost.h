// GOST 28147-89 block encryption: 8-byte blocks, a 256-bit key as eight little-endian
// words, 32 rounds in the standard key order, with the S-boxes of the GOST R 34.11-94
// test parameter set (RFC 4357 id-GostR3411-94-TestParamSet). The primitive is
// libgcrypt's, given that parameter set.
#pragma once

#include "db/modules/cipher/gcrypt_block.h"

namespace qv {

class TEnc_Gost : public TGcryptEncrypt {
 public:
  TEnc_Gost();
  const char* ClassName() const override { return "TEnc_Gost"; }
  size_t BlockSize() const override { return 8; }
  size_t MaxKeySize() const override { return 32; }
  size_t KeyScheduleSize() const override { return 32; }

 protected:
  // Key bytes beyond those given are 0.
  void SetupKey(const uint8_t* key, size_t keySize) override;
};

}  // namespace qv
