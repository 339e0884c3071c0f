// A walk over the header segments of a JPEG file (up to the first scan) for what the
// metadata and image libraries leave out: the first comment segment exactly as stored
// (Exiv2 drops its trailing NULs and skips an empty first segment for a later one)
// and the frame's sample precision and component count (Qt reports neither).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

struct TJpegHeader {
  bool HasComment = false;  // a COM segment (marker 0xFE) came before the first scan
  std::string Comment;      // the bytes of the first one, all of them
  int Precision = 0;        // bits per sample of the frame (SOFn); 0 when none was found
  int Components = 0;       // components of the frame (1 grey, 3 colour, 4 CMYK)
};

// Never reads outside [data, data + size); a damaged file gives what came before the damage.
TJpegHeader ScanJpegHeader(const uint8_t* data, size_t size);

}  // namespace qv
