#include "db/modules/cipher/enc_blowfish.h"

#include <gcrypt.h>

namespace qv {

TEnc_Blowfish::TEnc_Blowfish() : TGcryptEncrypt(GCRY_CIPHER_BLOWFISH, 8) {}

void TEnc_Blowfish::SetupKey(const uint8_t* key, size_t keySize) {
  // The schedule cycles through the key bytes; an empty key acts as one zero byte
  // (any all-zero key gives the same schedule).
  static const uint8_t kZero[1] = {0};
  if (keySize == 0)
    FBlock.SetKey(kZero, 1);
  else
    FBlock.SetKey(key, keySize);
}

}  // namespace qv
