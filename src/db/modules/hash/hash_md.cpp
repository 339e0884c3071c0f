/*
 * Drives one libgcrypt digest handle that is opened on first use and reset between messages.
 * GcryAlgo and DigestKeySize are virtual, so a derived class can change the algorithm and keep
 * these steps.
 */
#include "db/modules/hash/hash_md.h"

#include <gcrypt.h>

#include <cstring>

#include "db/db_error.h"
#include "db/modules/gcrypt_init.h"

namespace qv {

THash_MD4::~THash_MD4() {
  if (FHandle) gcry_md_close(FHandle);
}

int THash_MD4::GcryAlgo() const {
  return GCRY_MD_MD4;
}

void THash_MD4::Init() {
  if (FHandle) {
    gcry_md_reset(FHandle);
    return;
  }
  EnsureGcrypt();
  if (gcry_md_open(&FHandle, GcryAlgo(), 0) != 0) {
    FHandle = nullptr;
    throw EDatabaseError(
        FormatMsg("Hash algorithm %s is not available", gcry_md_algo_name(GcryAlgo())));
  }
}

void THash_MD4::Calc(const uint8_t* data, size_t size) {
  if (!FHandle) Init();
  if (size) gcry_md_write(FHandle, data, size);
}

void THash_MD4::Done() {
  if (!FHandle) Init();
  const unsigned char* d = gcry_md_read(FHandle, GcryAlgo());
  // The pointer refers to memory inside the handle, so the digest is copied before the reset.
  std::memcpy(FDigest, d, DigestKeySize());
  // The library keeps its own copy of the digest until reset.
  gcry_md_reset(FHandle);
}

}  // namespace qv
