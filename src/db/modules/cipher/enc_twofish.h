// Twofish (Schneier et al., AES candidate): 16-byte blocks, keys zero-padded to 16, 24
// or 32 bytes. Written here because the common libraries offer only 128- and 256-bit
// keys, while a 20-byte key needs Twofish-192. Uses the fully keyed form: the four
// key-dependent S-boxes are merged with the MDS matrix into 4 x 256 words at key setup.
#pragma once

#include "db/modules/cipher/encrypt.h"

namespace qv {

class TEnc_Twofish : public TEncrypt {
 public:
  ~TEnc_Twofish() override;
  const char* ClassName() const override { return "TEnc_Twofish"; }
  size_t BlockSize() const override { return 16; }
  size_t MaxKeySize() const override { return 32; }
  size_t KeyScheduleSize() const override { return sizeof FSubKeys + sizeof FSBox; }

 protected:
  void SetupKey(const uint8_t* key, size_t keySize) override;
  void WipeKey() override;
  void EncodeBlock(uint8_t* block) override;
  void DecodeBlock(uint8_t* block) override;

 private:
  uint32_t G(uint32_t x) const;

  uint32_t FSubKeys[40] = {};
  uint32_t FSBox[4][256] = {};
};

}  // namespace qv
