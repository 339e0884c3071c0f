/*
 * Selects RIPEMD-160 for the handle logic inherited from the MD4 class.
 */
#include "db/modules/hash/hash_ripemd.h"

#include <gcrypt.h>

namespace qv {

int THash_RipeMD160::GcryAlgo() const {
  return GCRY_MD_RMD160;
}

}  // namespace qv
