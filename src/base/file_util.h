// Whole-file reads and complete writes over POSIX descriptors, with EINTR and short
// transfers handled in one place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace qv {

// The whole content of a regular file. Raises std::runtime_error with the reason: the
// system's message, "not a regular file", "larger than a package can hold" (more than
// maxBytes) or "file shrank while reading".
TBytes ReadWholeFile(const std::string& path, uint64_t maxBytes = uint64_t(1) << 31);

// Writes all n bytes at the descriptor's position (WriteAll) or at pos (WriteAllAt).
// False on failure, with errno telling why.
bool WriteAll(int fd, const void* data, size_t n);
bool WriteAllAt(int fd, const void* data, size_t n, off_t pos);

// Creates path anew (never over an existing file or through a link) with the given mode
// (the umask applies) and writes bytes into it. False on any failure; a file that was
// created stays behind for the caller to remove.
bool WriteNewFile(const std::string& path, const TBytes& bytes, mode_t mode);

// Creates or truncates path and writes bytes into it. Raises std::runtime_error.
void WriteWholeFile(const std::string& path, const TBytes& bytes);

}  // namespace qv
