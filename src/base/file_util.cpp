/*
 * Reads and writes whole files through POSIX descriptors. Both writing primitives share the loop
 * in WriteAllWith and report failure through errno, which the raising functions turn into
 * exception text with SystemError. SystemError must therefore run before another call can change
 * errno.
 */
#include "base/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// Closes the descriptor on every exit path.
struct TFd {
  int Fd;
  // A negative Fd means there is nothing to close, either because open failed or because the owner
  // took the descriptor back.
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what.empty() ? std::strerror(errno)
                                         : what + ": " + std::strerror(errno));
}

}  // namespace

TBytes ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  TFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.Fd < 0) throw SystemError("");
  struct stat st;
  // Asking the open descriptor rather than the path makes sure that the file checked is the file
  // read.
  if (::fstat(f.Fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error("not a regular file");
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (uint64_t(st.st_size) > maxBytes) throw std::runtime_error("larger than a package can hold");
  // The size is fixed here; bytes appended to the file later are not read.
  TBytes data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = ::read(f.Fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("");
    if (n == 0) throw std::runtime_error("file shrank while reading");
    got += size_t(n);
  }
  return data;
}

namespace {

// Writes all n bytes through write(p, n, done), which writes some of them at the done-th
// byte; retries after signals, and a write of nothing is an I/O error.
template <typename TWrite>
bool WriteAllWith(const void* data, size_t n, TWrite write) {
  auto p = static_cast<const uint8_t*>(data);
  // With n of 0 the loop is skipped and the result is true without a system call.
  for (size_t done = 0; done < n;) {
    ssize_t w = write(p + done, n - done, done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    if (w == 0) {
      errno = EIO;
      return false;
    }
    done += size_t(w);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t n) {
  return WriteAllWith(data, n,
                      [fd](const uint8_t* p, size_t len, size_t) { return ::write(fd, p, len); });
}

bool WriteAllAt(int fd, const void* data, size_t n, off_t pos) {
  return WriteAllWith(data, n, [fd, pos](const uint8_t* p, size_t len, size_t done) {
    // pwrite leaves the descriptor's position alone, so each retry has to add the bytes already
    // written.
    return ::pwrite(fd, p, len, pos + off_t(done));
  });
}

bool WriteNewFile(const std::string& path, const TBytes& bytes, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // close stands first in the condition so that it runs even after a failed write; the other order
  // would leak the descriptor.
  return ::close(fd) == 0 && ok;
}

void WriteWholeFile(const std::string& path, const TBytes& bytes) {
  TFd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (f.Fd < 0) throw SystemError(path);
  if (!WriteAll(f.Fd, bytes.data(), bytes.size())) throw SystemError(path);
  int fd = f.Fd;
  // The guard gives up the descriptor before the explicit close, whose error can then be reported
  // and which is not repeated by the destructor.
  f.Fd = -1;
  if (::close(fd) != 0) throw SystemError(path);
}

}  // namespace qv
