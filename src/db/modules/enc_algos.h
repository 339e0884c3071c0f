// The registered encryption modules: each wraps one cipher object and passes the
// module operations straight to it.
#pragma once

#include <memory>

#include "db/modules/cipher/encrypt.h"
#include "db/modules/encrypt_base.h"

namespace qv {

class TEncAlgo_Base : public TEncryptAlgo {
 public:
  // Raises EEncryptException for a mode above 4 (the mode is then unchanged).
  void SetMode(uint8_t mode) override { FCipher->SetMode(mode); }
  uint8_t GetMode() const override { return FCipher->GetMode(); }
  // The key is derived from the text; no initial vector is given.
  void InitKey(const std::string& key) override { FCipher->InitKey(key, nullptr); }
  void Done() override { FCipher->Done(); }
  void EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) override {
    FCipher->EncodeBuffer(src, dst, count);
  }
  void DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) override {
    FCipher->DecodeBuffer(src, dst, count);
  }

  // The cipher class name, for example "TEnc_Blowfish".
  virtual const char* CipherClass() const { return FCipher->ClassName(); }
  TEncrypt& Cipher() { return *FCipher; }

 protected:
  TEncAlgo_Base(TTinyDBFileIO* owner, std::unique_ptr<TEncrypt> cipher)
      : TEncryptAlgo(owner), FCipher(std::move(cipher)) {}

 private:
  std::unique_ptr<TEncrypt> FCipher;
};

class TEncAlgo_Blowfish : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Blowfish(TTinyDBFileIO* owner);
};

class TEncAlgo_Twofish : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Twofish(TTinyDBFileIO* owner);
};

class TEncAlgo_Gost : public TEncAlgo_Base {
 public:
  explicit TEncAlgo_Gost(TTinyDBFileIO* owner);
};

}  // namespace qv
