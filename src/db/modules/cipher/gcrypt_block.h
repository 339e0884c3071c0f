// A block cipher of libgcrypt keyed once and used block by block (ECB) or in runs of
// CBC blocks. Holds two library handles, opened by SetKey and closed (which wipes the
// library's key schedule) by Wipe or destruction; no handle is set up per block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/modules/cipher/encrypt.h"

struct gcry_cipher_handle;

namespace qv {

class TGcryptBlock {
 public:
  // algo: a GCRY_CIPHER_* number; sbox: an S-box parameter-set OID or null.
  TGcryptBlock(int algo, size_t blockSize, const char* sbox = nullptr)
      : FAlgo(algo), FBlockSize(blockSize), FSBox(sbox) {}
  TGcryptBlock(const TGcryptBlock&) = delete;
  TGcryptBlock& operator=(const TGcryptBlock&) = delete;
  ~TGcryptBlock() { Wipe(); }

  // Raises EDatabaseError when the library refuses the cipher or the key length.
  void SetKey(const uint8_t* key, size_t keySize);
  void Wipe();

  // REQUIRES: SetKey done. src may equal dst.
  void EncryptECB(const uint8_t* src, uint8_t* dst, size_t blocks);
  void DecryptECB(const uint8_t* src, uint8_t* dst, size_t blocks);
  // CBC over whole blocks starting from feedback; feedback receives the last
  // ciphertext block.
  void EncryptCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback);
  void DecryptCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback);

 private:
  gcry_cipher_handle* Open(int mode);

  int FAlgo;
  size_t FBlockSize;
  const char* FSBox;
  gcry_cipher_handle* FECB = nullptr;
  gcry_cipher_handle* FCBC = nullptr;
};

// A TEncrypt whose primitive and bulk ECB/CBC runs come from libgcrypt.
class TGcryptEncrypt : public TEncrypt {
 protected:
  TGcryptEncrypt(int algo, size_t blockSize, const char* sbox = nullptr)
      : FBlock(algo, blockSize, sbox) {}

  void WipeKey() override { FBlock.Wipe(); }
  void EncodeBlock(uint8_t* block) override { FBlock.EncryptECB(block, block, 1); }
  void DecodeBlock(uint8_t* block) override { FBlock.DecryptECB(block, block, 1); }
  void EncodeECB(const uint8_t* src, uint8_t* dst, size_t blocks) override {
    FBlock.EncryptECB(src, dst, blocks);
  }
  void DecodeECB(const uint8_t* src, uint8_t* dst, size_t blocks) override {
    FBlock.DecryptECB(src, dst, blocks);
  }
  void EncodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) override {
    FBlock.EncryptCBC(src, dst, blocks, feedback);
  }
  void DecodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) override {
    FBlock.DecryptCBC(src, dst, blocks, feedback);
  }

  TGcryptBlock FBlock;
};

}  // namespace qv
