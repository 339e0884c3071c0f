// The zlib compression module, registered as "ZLIB".
//
// Stored form of one value (little-endian):
//   empty value  -> 0 bytes
//   compressed   -> int32 n (> 0, the value's size), then an RFC 1950 zlib stream of the n bytes
//   stored       -> int32 -n, then the n bytes unchanged (when zlib would not be shorter)
#pragma once

#include "db/modules/data_process.h"

namespace qv {

class TCompAlgo_Zlib : public TCompressAlgo {
 public:
  explicit TCompAlgo_Zlib(TTinyDBFileIO* owner) : TCompressAlgo(owner) {}
  void EncodeStream(const TBytes& src, TBytes& dst) override;
  // Raises "读取流错误" when the stream ends early, ECompressionError("error") on damaged
  // data, and "读取流错误" when the declared length is larger than the input could hold.
  void DecodeStream(const TBytes& src, TBytes& dst) override;
  void SetLevel(uint8_t level) override { FLevel = level; }
  uint8_t GetLevel() const override { return FLevel; }

  // The zlib level for a module level: 0 -> 9, 1 -> default, 2 and 3 -> 1, other -> 0.
  static int ZlibLevel(uint8_t level);
  // Largest output a zlib stream of this many bytes can produce (deflate's best ratio
  // is below 1032:1); larger declared lengths are damage, not data.
  static int64_t MaxInflatedSize(int64_t compressedBytes);

 private:
  // The only state: decoding keeps none, so one module inflates on several threads.
  uint8_t FLevel = 1;
};

}  // namespace qv
