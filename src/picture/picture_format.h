// Recognises a picture's file format from its first bytes, whatever its file name says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// The format of the picture in data, as a lower-case name: "jpeg", "png", "gif", "bmp",
// "ico", "cur", "tiff", "pbm", "pgm", "ppm", "wbmp", "tga", "webp", "pcx", "psd", "jp2",
// "j2k", "heif", "avif", "wmf", "emf", "crw", "cr2", "orf", "raf", "mrw", "rw2", "pdf",
// "ps", "avi", "mpeg", "wmv", "mov"; "" when nothing matches. Camera RAW files built on
// TIFF without a signature of their own (NEF, PEF, ARW, SRF, DNG) read as "tiff" here:
// telling them apart needs their tags. Reads at most the first 64 bytes and the last 18.
std::string DetectPictureFormat(const uint8_t* data, size_t size);

}  // namespace qv
