/*
 * Keeps a running zlib checksum across calls and stores it in the digest.
 */
#include "db/modules/hash/hash_checksum.h"

#include <zlib.h>

namespace qv {

uint32_t THash_CRC32::Checksum(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  return uint32_t(crc32_z(0, data, size));
}

void THash_CRC32::Init() {
  FCRC = 0;
}

void THash_CRC32::Calc(const uint8_t* data, size_t size) {
  // zlib answers a null buffer with the start value, which would lose the running checksum.
  if (size) FCRC = uint32_t(crc32_z(FCRC, data, size));
}

void THash_CRC32::Done() {
  for (int i = 0; i < 4; ++i) FDigest[i] = uint8_t(FCRC >> (24 - 8 * i));
  FCRC = 0;
}

}  // namespace qv
