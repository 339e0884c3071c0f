#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_util.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The longest file name kept in the temporary name: with the dot and the suffix it stays
// inside the 255 bytes of a name on the usual file systems.
constexpr size_t kKeptNameBytes = 200;

bool IsNoSpace(int err) {
  return err == ENOSPC || err == EDQUOT;
}

// A failed write or flush of the file shown as name.
EFileWriteError WriteError(EFileWriteError::TStep step, int err, const std::string& name) {
  return EFileWriteError(step, err, name,
                         IsNoSpace(err) ? "not enough space on the disk for " + name
                                        : "cannot write " + name + ": " + std::strerror(err));
}

}  // namespace

bool EFileWriteError::NoSpace() const {
  return IsNoSpace(Errno);
}

TAtomicFile::TAtomicFile(const std::string& target, mode_t mode) : FShown(target) {
  const fs::path abs = fs::absolute(target).lexically_normal();
  FTarget = abs.string();
  std::string name = abs.filename().string();
  if (name.size() > kKeptNameBytes) name = "quorvex";
  FTemp = (abs.parent_path() / ("." + name + ".XXXXXX")).string();
  FFd = ::mkstemp(FTemp.data());
  if (FFd < 0) {
    const int err = errno;
    FTemp.clear();
    throw EFileWriteError(
        EFileWriteError::TStep::Create, err, FShown,
        "cannot create a file in " + abs.parent_path().string() + ": " + std::strerror(err));
  }
  // mkstemp makes the file for its owner only; the new file gets the mode asked for.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(FFd, mode & ~mask);
}

TAtomicFile::~TAtomicFile() {
  if (FFd >= 0) ::close(FFd);
  if (!FCommitted && !FTemp.empty()) ::unlink(FTemp.c_str());
}

void TAtomicFile::Write(const void* data, size_t n) {
  if (!WriteAll(FFd, data, n)) {
    throw WriteError(EFileWriteError::TStep::Write, errno ? errno : EIO, FShown);
  }
}

void TAtomicFile::WriteAt(const void* data, size_t n, off_t pos) {
  if (!WriteAllAt(FFd, data, n, pos)) {
    throw WriteError(EFileWriteError::TStep::Write, errno ? errno : EIO, FShown);
  }
}

void TAtomicFile::Commit() {
  auto failed = [&](int err) { return WriteError(EFileWriteError::TStep::Flush, err, FShown); };
  if (::fsync(FFd) != 0) throw failed(errno);
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) throw failed(errno);
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
    const int err = errno;
    throw EFileWriteError(EFileWriteError::TStep::Rename, err, FShown,
                          "cannot rename " + FShown + " into place: " + std::strerror(err));
  }
  FCommitted = true;
  // The rename itself is durable once the folder is flushed; a folder that cannot be
  // opened or flushed (some network file systems) leaves the file in place all the same.
  const int dir =
      ::open(fs::path(FTarget).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void AtomicReplace(const std::string& target, const TBytes& bytes, mode_t mode) {
  TAtomicFile f(target, mode);
  f.Write(bytes.data(), bytes.size());
  f.Commit();
}

}  // namespace qv
