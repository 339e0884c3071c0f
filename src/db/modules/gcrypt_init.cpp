/*
 * Runs libgcrypt's start-up calls, version check first and finished mark last, inside a
 * function-local static that later calls skip.
 */
#include "db/modules/gcrypt_init.h"

#include <gcrypt.h>

namespace qv {

void EnsureGcrypt() {
  static const bool kReady = [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  (void)kReady;
}

}  // namespace qv
