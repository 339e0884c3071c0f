/*
 * Binds each module class to its cipher by handing a new cipher object to TEncAlgo_Base, which
 * owns it and forwards the module operations to it.
 */
#include "db/modules/enc_algos.h"

#include "db/modules/cipher/enc_blowfish.h"
#include "db/modules/cipher/enc_gost.h"
#include "db/modules/cipher/enc_twofish.h"

namespace qv {

TEncAlgo_Blowfish::TEncAlgo_Blowfish(TTinyDBFileIO* owner)
    : TEncAlgo_Base(owner, std::make_unique<TEnc_Blowfish>()) {}

TEncAlgo_Twofish::TEncAlgo_Twofish(TTinyDBFileIO* owner)
    : TEncAlgo_Base(owner, std::make_unique<TEnc_Twofish>()) {}

TEncAlgo_Gost::TEncAlgo_Gost(TTinyDBFileIO* owner)
    : TEncAlgo_Base(owner, std::make_unique<TEnc_Gost>()) {}

}  // namespace qv
