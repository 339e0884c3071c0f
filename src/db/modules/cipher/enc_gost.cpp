/*
 * Sets up libgcrypt's GOST cipher with a fixed S-box set and widens shorter keys to full length.
 */
#include "db/modules/cipher/enc_gost.h"

#include <gcrypt.h>

#include <cstring>

#include "db/modules/hash/hash_base.h"

namespace qv {

namespace {
// id-GostR3411-94-TestParamSet.
constexpr const char* kTestParamSetOid = "1.2.643.2.2.30.0";
}  // namespace

TEnc_Gost::TEnc_Gost() : TGcryptEncrypt(GCRY_CIPHER_GOST28147, 8, kTestParamSetOid) {}

void TEnc_Gost::SetupKey(const uint8_t* key, size_t keySize) {
  uint8_t full[32] = {};
  // keySize must be at most 32; an empty key skips the copy and stays all zero.
  if (keySize) std::memcpy(full, key, keySize);
  FBlock.SetKey(full, sizeof full);
  WipeBytes(full, sizeof full);
}

}  // namespace qv
