/*
 * Encodes and verifies the trailer that marks an appended package; PackageStartOffset reads the
 * file's last bytes and leaves the verdict to CheckTrailer.
 */
#include "app/package_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "db/format.h"

namespace qv {

int32_t CheckTrailer(const uint8_t trailer[8]) {
  uint32_t start = LoadLE32u(trailer);
  uint32_t check = LoadLE32u(trailer + 4);
  // 32-bit wrap-around subtraction, as both sides compute it.
  if (uint32_t(check - start) != fmt::kPackageCheckDifference) return 0;
  return int32_t(start);
}

void MakeTrailer(int32_t startOffset, uint8_t trailer[8]) {
  StoreLE32(trailer, uint32_t(startOffset));
  // Unsigned addition wraps, so CheckTrailer's subtraction gets the difference back for every
  // offset.
  StoreLE32(trailer + 4, uint32_t(startOffset) + fmt::kPackageCheckDifference);
}

int32_t PackageStartOffset(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  uint8_t trailer[fmt::kTrailerSize];
  int32_t result = 0;
  // The size test must come first: a shorter file would give pread a negative offset. A short read
  // leaves result at 0.
  if (::fstat(fd, &st) == 0 && st.st_size >= fmt::kTrailerSize &&
      ::pread(fd, trailer, sizeof trailer, st.st_size - fmt::kTrailerSize) == fmt::kTrailerSize)
    result = CheckTrailer(trailer);
  ::close(fd);
  return result;
}

}  // namespace qv
