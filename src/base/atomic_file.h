// Replacing a file whole: the new content is written to a hidden temporary file beside
// the target, flushed to the disk, and renamed over the target, and the folder is
// flushed too, so a crash, a full disk or a failed write leaves either the old file or
// the new one under the target's name, never half of one, and no temporary file.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

#include "base/bytes.h"

namespace qv {

// A step of the replace failed; Errno tells why (ENOSPC or EDQUOT for a full disk).
class EFileWriteError : public std::runtime_error {
 public:
  enum class TStep { Create, Write, Flush, Rename };
  EFileWriteError(TStep step, int err, const std::string& target, const std::string& message)
      : std::runtime_error(message), Step(step), Errno(err), Target(target) {}
  TStep Step;
  int Errno;
  std::string Target;  // as the writer named it
  bool NoSpace() const;
};

class TAtomicFile {
 public:
  // Creates the temporary file beside target with mode (the umask applies). Raises
  // EFileWriteError (Create): "cannot create a file in FOLDER: REASON".
  explicit TAtomicFile(const std::string& target, mode_t mode = 0666);
  // Removes the temporary file unless Commit succeeded.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  int Fd() const { return FFd; }
  const std::string& TempPath() const { return FTemp; }
  const std::string& Target() const { return FTarget; }

  // Writes all bytes at the file's position / at pos. Raises EFileWriteError (Write):
  // "not enough space on the disk for TARGET" or "cannot write TARGET: REASON".
  void Write(const void* data, size_t n);
  void WriteAt(const void* data, size_t n, off_t pos);

  // Flushes the file, closes it, renames it over the target and flushes the folder.
  // Raises EFileWriteError (Flush, or Rename: "cannot rename TARGET into place: REASON");
  // the target is then as it was.
  void Commit();

 private:
  std::string FShown;  // the target as the caller named it, for messages
  std::string FTarget, FTemp;
  int FFd = -1;
  bool FCommitted = false;
};

// Replaces target with bytes as TAtomicFile does.
void AtomicReplace(const std::string& target, const TBytes& bytes, mode_t mode = 0666);

}  // namespace qv
