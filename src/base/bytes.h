// The one byte-buffer type of the program: stored files, blobs, streams.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

using TBytes = std::vector<uint8_t>;

}  // namespace qv
