// MD4 (RFC 1320), computed by libgcrypt.
#pragma once

#include "db/modules/hash/hash_base.h"

struct gcry_md_handle;

namespace qv {

class THash_MD4 : public THash {
 public:
  THash_MD4() = default;
  ~THash_MD4() override;
  void Init() override;
  void Calc(const uint8_t* data, size_t size) override;
  void Done() override;
  size_t DigestKeySize() const override { return 16; }

 protected:
  // The libgcrypt algorithm number this class computes.
  virtual int GcryAlgo() const;

 private:
  gcry_md_handle* FHandle = nullptr;  // opened by the first Init()
};

}  // namespace qv
