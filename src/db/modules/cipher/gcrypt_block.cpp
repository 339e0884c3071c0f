/*
 * Runs whole blocks through a libgcrypt cipher. SetKey opens an ECB and a CBC handle under the
 * same key, and the four block methods pass their data through one of them by way of Run. A
 * refused open, key or run surfaces as EDatabaseError. The chaining state belongs to the caller:
 * each CBC run loads the feedback block first and writes the new one back at the end.
 */
#include "db/modules/cipher/gcrypt_block.h"

#include <gcrypt.h>

#include <cstring>

#include "db/db_error.h"
#include "db/modules/gcrypt_init.h"

namespace qv {

namespace {
[[noreturn]] void Fail(int algo, gcry_error_t err) {
  throw EDatabaseError(std::string("Cipher ") + gcry_cipher_algo_name(algo) +
                       " is not available: " + gcry_strerror(err));
}

// libgcrypt encrypts in place when no separate input is passed.
void Run(gcry_cipher_hd_t h, bool encrypt, const uint8_t* src, uint8_t* dst, size_t n) {
  gcry_error_t err;
  if (src == dst)
    err = encrypt ? gcry_cipher_encrypt(h, dst, n, nullptr, 0)
                  : gcry_cipher_decrypt(h, dst, n, nullptr, 0);
  else
    err = encrypt ? gcry_cipher_encrypt(h, dst, n, src, n) : gcry_cipher_decrypt(h, dst, n, src, n);
  if (err) throw EDatabaseError(std::string("Cipher failure: ") + gcry_strerror(err));
}
}  // namespace

gcry_cipher_handle* TGcryptBlock::Open(int mode) {
  EnsureGcrypt();
  gcry_cipher_hd_t h = nullptr;
  gcry_error_t err = gcry_cipher_open(&h, FAlgo, mode, 0);
  if (err) Fail(FAlgo, err);
  if (FSBox) {
    // Must precede the key: the S-box is part of the key schedule.
    err = gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char*>(FSBox), 0);
    if (err) {
      // No member holds this handle yet, so Wipe could not close it after the throw.
      gcry_cipher_close(h);
      Fail(FAlgo, err);
    }
  }
  return h;
}

void TGcryptBlock::SetKey(const uint8_t* key, size_t keySize) {
  // Closes the handles of an earlier key, which would leak if the pointers were just overwritten.
  Wipe();
  FECB = Open(GCRY_CIPHER_MODE_ECB);
  FCBC = Open(GCRY_CIPHER_MODE_CBC);
  gcry_error_t err = gcry_cipher_setkey(FECB, key, keySize);
  if (!err) err = gcry_cipher_setkey(FCBC, key, keySize);
  if (err) {
    Wipe();
    Fail(FAlgo, err);
  }
}

void TGcryptBlock::Wipe() {
  // Closing a handle wipes its key schedule.
  if (FECB) gcry_cipher_close(FECB);
  if (FCBC) gcry_cipher_close(FCBC);
  // Null pointers let Wipe run again, as it does when SetKey is followed by destruction.
  FECB = FCBC = nullptr;
}

void TGcryptBlock::EncryptECB(const uint8_t* src, uint8_t* dst, size_t blocks) {
  if (blocks) Run(FECB, true, src, dst, blocks * FBlockSize);
}

void TGcryptBlock::DecryptECB(const uint8_t* src, uint8_t* dst, size_t blocks) {
  if (blocks) Run(FECB, false, src, dst, blocks * FBlockSize);
}

void TGcryptBlock::EncryptCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) {
  if (!blocks) return;
  // The handle still holds the chaining value of its previous run, so the caller's must replace
  // it.
  gcry_cipher_setiv(FCBC, feedback, FBlockSize);
  Run(FCBC, true, src, dst, blocks * FBlockSize);
  // With 8-byte blocks and blocks = 3 this copies dst bytes 16 to 23; the early return keeps
  // blocks - 1 from wrapping at zero.
  std::memcpy(feedback, dst + (blocks - 1) * FBlockSize, FBlockSize);
}

void TGcryptBlock::DecryptCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) {
  if (!blocks) return;
  // Limits FBlockSize to 16. The last ciphertext block is saved before decrypting because an
  // in-place run overwrites it.
  uint8_t last[16];
  std::memcpy(last, src + (blocks - 1) * FBlockSize, FBlockSize);  // src may be dst
  gcry_cipher_setiv(FCBC, feedback, FBlockSize);
  Run(FCBC, false, src, dst, blocks * FBlockSize);
  std::memcpy(feedback, last, FBlockSize);
}

}  // namespace qv
