// Camera facts of a stored picture, read with Exiv2: EXIF tags, the maker note's entry 1,
// and the first-directory tags of TIFF-based files that decide how they are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/picture_facts.h"

namespace qv {

// Tags of a TIFF-based file's first directory (0 when missing).
struct TTiffHints {
  bool HasMake = false;
  bool IsDng = false;           // DNGVersion present
  uint32_t NewSubfileType = 0;  // bit 0: the first image is a reduced copy (a preview)
  uint32_t Photometric = 0;
  uint32_t Compression = 0;
  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
};

// Fills the EXIF facts (ExifPresent, Make ... DateTimeOriginal, ExifDateTime, the
// maker-note entry) of the picture in data, whose detected format is format, and the
// TIFF hints. Facts the file does not carry keep their defaults; a damaged or
// unknown file leaves them all. Never throws.
void ReadPictureMetadata(const uint8_t* data, size_t size, const std::string& format,
                         TPictureFacts& facts, TTiffHints& hints);

// The same for an EXIF block given as a bare TIFF structure (as HEIF files hold it).
void ReadExifBlock(const uint8_t* tiff, size_t size, TPictureFacts& facts);

}  // namespace qv
