/*
 * Wraps the SHA-0 class and the zlib checksum for callers that need only the result of one buffer.
 */
#include "db/modules/hashes.h"

#include "db/modules/hash/hash_checksum.h"
#include "db/modules/hash/hash_sha.h"

namespace qv {

std::string PasswordDigestText(const std::string& password) {
  THash_SHA hash;
  return hash.CalcString(password, kDigestDefault);
}

uint32_t Crc32Checksum(const uint8_t* data, size_t size) {
  return THash_CRC32::Checksum(data, size);
}

}  // namespace qv
