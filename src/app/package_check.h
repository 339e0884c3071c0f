// The package trailer: the last 8 bytes of a show, two little-endian int32 values,
// the database start offset and a check value (start offset + kPackageCheckDifference).
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The start offset of the package appended to the file at path, or 0 when the file
// cannot be read, is shorter than a trailer, or its trailer fails the check. A start
// offset of 0 always means "no valid package".
int32_t PackageStartOffset(const std::string& path);

// Checks a trailer already read from a file.
int32_t CheckTrailer(const uint8_t trailer[8]);
// The 8 trailer bytes for a package starting at startOffset.
void MakeTrailer(int32_t startOffset, uint8_t trailer[8]);

}  // namespace qv
