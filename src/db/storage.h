// Byte storage under a database: a disk file seen from a start offset, or a memory
// buffer supplied by the caller. All positions are database positions (0 = the first
// byte of the database). Reads past the end fail; nothing is ever read unchecked.
#pragma once

#include "base/bytes.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {


class TDbStream {
 public:
  virtual ~TDbStream() = default;
  // Size of the database as seen from position 0.
  virtual int64_t Size() = 0;
  // Reads exactly len bytes at pos. Raises "读取流错误" when pos + len lies past the end.
  virtual void ReadAt(int64_t pos, void* buf, size_t len) = 0;
  // Writes len bytes at pos, extending the stream when needed. Clears the flushed flag.
  virtual void WriteAt(int64_t pos, const void* buf, size_t len) = 0;
  virtual void Flush() {}
  virtual bool IsFlushed() const { return true; }
  virtual bool IsFileStream() const { return false; }
};

// A database held in memory by its caller. Each stream registers itself under a name
// ":" + hexadecimal digits (Name()) by which a database of medium mtMemory opens it.
// REQUIRES: the stream outlives every database opened on it.
class TMemoryStream : public TDbStream {
 public:
  TMemoryStream();
  explicit TMemoryStream(TBytes data);
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  const std::string& Name() const { return FName; }
  TBytes& Data() { return FData; }
  const TBytes& Data() const { return FData; }

  int64_t Size() override { return int64_t(FData.size()); }
  void ReadAt(int64_t pos, void* buf, size_t len) override;
  void WriteAt(int64_t pos, const void* buf, size_t len) override;

  // Fault injection for tests: the n-th read or write from now on (1-based) and every
  // later one fails as an I/O error would. 0 switches it off.
  void FailReadsFrom(int n) { FReadsLeft = n; }
  void FailWritesFrom(int n) { FWritesLeft = n; }

  // The stream registered under a well-formed name, or nullptr.
  static TMemoryStream* Find(const std::string& name);

 private:
  TBytes FData;
  std::string FName;
  uint64_t FId = 0;
  int FReadsLeft = 0;
  int FWritesLeft = 0;
};

// A database inside a disk file, starting at a start offset in that file (a database
// appended to the player's executable). Positions given to it are shifted by the start
// offset; Size() is the file size minus the start offset.
class TTinyDBFileStream : public TDbStream {
 public:
  // Opens path read-only or read-write. exclusive takes an exclusive whole-file lock
  // (no other opener may hold the file); otherwise a shared one. A negative start
  // offset is stored as 0. Raises EDatabaseError with the system's reason on failure.
  TTinyDBFileStream(const std::string& path, bool readOnly, bool exclusive, int32_t startOffset);
  ~TTinyDBFileStream() override;
  TTinyDBFileStream(const TTinyDBFileStream&) = delete;
  TTinyDBFileStream& operator=(const TTinyDBFileStream&) = delete;

  int64_t Size() override;
  void ReadAt(int64_t pos, void* buf, size_t len) override;
  void WriteAt(int64_t pos, const void* buf, size_t len) override;
  void Flush() override;
  bool IsFlushed() const override { return FFlushed; }
  bool IsFileStream() const override { return true; }

  int32_t StartOffset() const { return FStartOffset; }
  bool ReadOnly() const { return FReadOnly; }

  // The cross-process lock on one byte at absolute host offset 1 (not shifted by the
  // start offset): shared on a read-only handle, exclusive on a writable one.
  bool TryLockByte();
  void UnlockByte();

 private:
  int FFd = -1;
  int32_t FStartOffset = 0;
  bool FReadOnly = true;
  bool FFlushed = true;
  // Cached; refreshed before a read is refused. Atomic: readers on several threads
  // refresh it (pread itself needs no shared file position).
  std::atomic<int64_t> FHostSize{0};
};

}  // namespace qv
