// RIPEMD-160, computed by libgcrypt.
#pragma once

#include "db/modules/hash/hash_md.h"

namespace qv {

class THash_RipeMD160 : public THash_MD4 {
 public:
  size_t DigestKeySize() const override { return 20; }

 protected:
  int GcryAlgo() const override;
};

}  // namespace qv
