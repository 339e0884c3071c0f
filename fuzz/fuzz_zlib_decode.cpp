// Decodes arbitrary bytes as a stored compressed value; accepted values must encode and
// decode back to themselves.
#include <cstdint>
#include <cstdlib>

#include "db/db_error.h"
#include "db/modules/compress_zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TCompAlgo_Zlib z(nullptr);
  qv::TBytes in(data, data + size), out;
  try {
    z.DecodeStream(in, out);
  } catch (const qv::EDatabaseError&) {
    return 0;
  }
  qv::TBytes again, back;
  z.EncodeStream(out, again);
  z.DecodeStream(again, back);
  if (back != out) std::abort();
  return 0;
}
