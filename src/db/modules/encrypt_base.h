// Bases of the encryption modules and the encryption manager of a file-access object.
// The ciphers themselves (Blowfish, Twofish, GOST) and the hashes live in their own
// files; each module registers under its name in EncryptRegistry().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/modules/data_process.h"

namespace qv {

class TEncryptAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;
  // Stream processing in 4096-byte chunks over EncodeBuffer/DecodeBuffer; the result
  // equals one buffer operation over the whole value. dst may be src. Progress is
  // reported as 0, then after each chunk, then 0 again (also on failure).
  void EncodeStream(const TBytes& src, TBytes& dst) override;
  void DecodeStream(const TBytes& src, TBytes& dst) override;
  virtual void SetMode(uint8_t mode) {}
  virtual uint8_t GetMode() const { return 0; }
  virtual void InitKey(const std::string& key) = 0;
  // Resets the feedback register to the initial vector.
  virtual void Done() {}
  // Output length always equals input length; src and dst may be the same buffer.
  virtual void EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) = 0;
  virtual void DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) = 0;

 private:
  static constexpr size_t kStreamChunk = 4096;
  void ProcessStream(const TBytes& src, TBytes& dst, bool encode);
};

class TEncryptMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  // Raises "Encryption algorithm module '%s' not found" for an unknown name.
  int FindAlgorithm(const std::string& name) override;
  void SelectAlgorithm(const std::string& name) override;

  // Each of these raises "General error" when no module is selected. Every value is
  // processed on its own: the stream and buffer operations end with Done().
  void SetMode(uint8_t mode);
  uint8_t GetMode() const;
  void InitKey(const std::string& password);
  void EncodeStream(const TBytes& src, TBytes& dst) override;
  void DecodeStream(const TBytes& src, TBytes& dst) override;
  void EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count);
  void DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count);
  void Done();

  TProgressEvent OnEncryptProgress;
  TProgressEvent OnDecryptProgress;

 private:
  TEncryptAlgo& Cipher() const;
};

}  // namespace qv
