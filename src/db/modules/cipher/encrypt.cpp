#include "db/modules/cipher/encrypt.h"

#include <algorithm>
#include <cstring>

#include "db/modules/hash/hash_sha.h"

namespace qv {

TEncrypt::~TEncrypt() {
  WipeBytes(FBuffer, sizeof FBuffer);
  WipeBytes(FVector, sizeof FVector);
  WipeBytes(FFeedback, sizeof FFeedback);
}

void TEncrypt::SetMode(uint8_t mode) {
  if (mode > kModeECB)
    throw EEncryptException(FormatMsg(kMsgModeNotSupported, (long long)mode), kErrModeNotSupported);
  FMode = mode;
}

void TEncrypt::Protect() {
  FInitialized = false;
  std::memset(FVector, 0xFF, sizeof FVector);
  std::memset(FFeedback, 0xFF, sizeof FFeedback);
  WipeBytes(FBuffer, sizeof FBuffer);
  WipeKey();
}

void TEncrypt::Init(const uint8_t* key, size_t keySize, const uint8_t* iv) {
  Protect();
  SetupKey(key, std::min(keySize, MaxKeySize()));
  const size_t bs = BlockSize();
  if (iv) {
    std::memcpy(FVector, iv, bs);
  } else {
    EncodeBlock(FVector);  // still all 0xFF from Protect()
  }
  std::memcpy(FFeedback, FVector, bs);
  FInitialized = true;
}

void TEncrypt::InitKey(const std::string& password, const uint8_t* iv) {
  Protect();
  if (!FHash) FHash = std::make_unique<THash_SHA>();
  FHash->Init();
  FHash->Calc(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  FHash->Done();
  uint8_t* digest = FHash->DigestKey();
  const size_t digestSize = FHash->DigestKeySize();
  Init(digest, std::min(digestSize, MaxKeySize()), iv);
  // Overwrite the digest with its own encryption, so no plain copy of the key remains
  // in the hash object, then start values from the initial vector again.
  EncodeBuffer(digest, digest, digestSize);
  Done();
}

void TEncrypt::Done() {
  std::memcpy(FFeedback, FVector, BlockSize());
}

void TEncrypt::CheckInitialized() const {
  if (!FInitialized)
    throw EEncryptException(FormatMsg(kMsgNotInitialized, ClassName()), kErrNotInitialized);
}

}  // namespace qv
