// One-time set-up of libgcrypt before its first use by the modules.
#pragma once

namespace qv {

// Initialises libgcrypt once per process (no secure memory is used: the modules keep
// their own key material and wipe it). Does nothing when the host program did it.
void EnsureGcrypt();

}  // namespace qv
