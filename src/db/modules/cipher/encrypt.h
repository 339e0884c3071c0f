// Base of the block ciphers: key setup from a password, initial vector, feedback
// register and the five cipher modes of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/db_error.h"
#include "db/modules/hash/hash_base.h"

namespace qv {

// Error codes carried by EEncryptException.
inline constexpr int kErrNotInitialized = 1;
inline constexpr int kErrModeNotSupported = 2;

inline constexpr const char* kMsgNotInitialized =
    "%s 未被初始化，请之前调用 Init() 或者 InitKey()。";
inline constexpr const char* kMsgModeNotSupported = "Cipher mode %d is not supported";

// A cipher failure. It is a database error, so the engine passes it on unchanged.
class EEncryptException : public EDatabaseError {
 public:
  EEncryptException(const std::string& message, int errorCode)
      : EDatabaseError(message), FErrorCode(errorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// Cipher modes (the mode byte of the options block).
enum : uint8_t {
  kModeDoubleCBC = 0,  // double-feedback block chaining
  kModeCBC = 1,
  kModeCFB8 = 2,
  kModeOFB8 = 3,
  kModeECB = 4,
};

// One block cipher with its running state. Not thread-safe: one operation at a time.
// Key material (key schedule, initial vector, feedback register, the password digest)
// is wiped when the object is freed or re-keyed.
class TEncrypt {
 public:
  static constexpr size_t kMaxBlockSize = 16;

  TEncrypt(const TEncrypt&) = delete;
  TEncrypt& operator=(const TEncrypt&) = delete;
  virtual ~TEncrypt();

  // The class name used in messages, for example "TEnc_Blowfish".
  virtual const char* ClassName() const = 0;
  virtual size_t BlockSize() const = 0;
  virtual size_t MaxKeySize() const = 0;
  virtual size_t KeyScheduleSize() const = 0;

  // Mode 0-4; any other value raises EEncryptException (kErrModeNotSupported) and
  // keeps the current mode.
  void SetMode(uint8_t mode);
  uint8_t GetMode() const { return FMode; }

  // Sets the key (cut to MaxKeySize()) and the initial vector: BlockSize() bytes from
  // iv, or E(0xFF...FF) under the new key when iv is null. The feedback register
  // starts at the initial vector.
  void Init(const uint8_t* key, size_t keySize, const uint8_t* iv);
  // Derives the key from a password: SHA-0 of its bytes, the first min(20, MaxKeySize())
  // digest bytes as key, then Init with iv. The digest is overwritten afterwards.
  void InitKey(const std::string& password, const uint8_t* iv = nullptr);
  // Resets the feedback register to the initial vector.
  void Done();
  bool Initialized() const { return FInitialized; }

  // Process count bytes in the current mode; output length equals input length, no
  // padding. src and dst may be the same buffer (not otherwise overlapping). Raise
  // EEncryptException (kErrNotInitialized) before Init/InitKey.
  void EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count);
  void DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count);

 protected:
  TEncrypt() = default;

  // The key schedule over keySize bytes (keySize <= MaxKeySize()).
  virtual void SetupKey(const uint8_t* key, size_t keySize) = 0;
  // Wipes the key schedule.
  virtual void WipeKey() = 0;
  // One block in place.
  virtual void EncodeBlock(uint8_t* block) = 0;
  virtual void DecodeBlock(uint8_t* block) = 0;
  // Runs of whole blocks (ECB, and CBC updating the feedback register). The defaults
  // loop over EncodeBlock/DecodeBlock; a cipher may supply faster bulk forms.
  virtual void EncodeECB(const uint8_t* src, uint8_t* dst, size_t blocks);
  virtual void DecodeECB(const uint8_t* src, uint8_t* dst, size_t blocks);
  virtual void EncodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback);
  virtual void DecodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback);

 private:
  void CheckInitialized() const;
  // Clears the initialised flag, sets the vector and register to 0xFF bytes and wipes
  // the buffer and the key schedule.
  void Protect();
  // Final partial block of modes 0 and 1: XOR with E(F); mode 0 also folds E(F) into F.
  void PartialBlock(const uint8_t* src, uint8_t* dst, size_t count, bool foldIntoFeedback);
  void ProcessCFB8(const uint8_t* src, uint8_t* dst, size_t count, bool encode);
  void ProcessOFB8(const uint8_t* src, uint8_t* dst, size_t count);

  uint8_t FMode = kModeDoubleCBC;
  bool FInitialized = false;
  uint8_t FBuffer[kMaxBlockSize] = {};
  uint8_t FVector[kMaxBlockSize] = {};
  uint8_t FFeedback[kMaxBlockSize] = {};
  std::unique_ptr<THash> FHash;  // created on first InitKey
};

}  // namespace qv
