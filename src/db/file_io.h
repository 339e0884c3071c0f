// File access of one connected database: opens a disk file (at a start offset inside a
// host file) or a caller's memory stream, checks signature and version, holds the
// options block and table directory, selects the compression and encryption modules,
// and offers positioned I/O, the cross-process lock and the four data-processing entry
// points through which every stored value passes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/format.h"
#include "db/modules/data_process.h"
#include "db/storage.h"

namespace qv {

class TCompressMgr;
class TEncryptMgr;

// What the file-access object asks of the database that owns it.
class TTinyDBFileIOOwner {
 public:
  virtual ~TTinyDBFileIOOwner() = default;
  virtual int LockRetryCount() const { return 20; }
  virtual int LockWaitTime() const { return 100; }
  virtual void DoCompressProgress(int percent) {}
  virtual void DoUncompressProgress(int percent) {}
  virtual void DoEncryptProgress(int percent) {}
  virtual void DoDecryptProgress(int percent) {}
};

using TTableHeaderBuf = std::array<uint8_t, fmt::kTableHeaderSize>;

// Reads a name[33] field: the bytes before the first NUL (all 33 when there is none),
// decoded from code page 936.
std::string ReadName(const uint8_t* p);
// Writes a name[33] field from UTF-8 text: at most 32 bytes, NUL-filled.
void WriteName(uint8_t* p, const std::string& utf8);

class TTinyDBFileIO {
 public:
  // owner may be null (default lock settings, no progress events).
  explicit TTinyDBFileIO(TTinyDBFileIOOwner* owner);
  ~TTinyDBFileIO();
  TTinyDBFileIO(const TTinyDBFileIO&) = delete;
  TTinyDBFileIO& operator=(const TTinyDBFileIO&) = delete;

  // Does nothing when already open. Raises the database errors of a failed open and
  // leaves the object closed.
  void Open(const std::string& name, TTinyDBMediumType medium, int32_t startOffset, bool readOnly,
            bool exclusive);
  void Close();
  bool IsOpen() const { return FStream != nullptr; }
  bool IsFlushed() const;
  void Flush();

  const std::string& FileName() const { return FFileName; }
  TTinyDBMediumType Medium() const { return FMedium; }
  bool ReadOnlyFile() const { return FReadOnlyFile; }
  bool ReadOnlyRequested() const { return FReadOnly; }
  // True when the stream was opened for reading only.
  bool ReadOnlyOpen() const { return FReadOnly || FReadOnlyFile; }

  // Flags and names of the options block. REQUIRES: IsOpen().
  bool Compressed() const { return FOptions[fmt::kOptCompressed] != 0; }
  bool Encrypted() const { return FOptions[fmt::kOptEncrypted] != 0; }
  bool VerifyWrites() const { return FOptions[fmt::kOptVerifyWrites] != 0; }
  uint8_t CipherMode() const { return FOptions[fmt::kOptCipherMode]; }
  std::string CompressionName() const;
  std::string EncryptionName() const;
  std::string PasswordDigestText() const;
  const std::array<uint8_t, fmt::kOptionsSize>& Options() const { return FOptions; }

  int TableCount() const { return FTableCount; }
  // Names of every table in directory order (reads each table header).
  std::vector<std::string> TableNames();
  void ReadTableHeader(int tableNo, TTableHeaderBuf& buf);
  void WriteTableHeader(int tableNo, const TTableHeaderBuf& buf);
  int32_t TableHeaderPos(int tableNo) const;

  // Positioned I/O in database positions. Reads past the end raise "读取流错误".
  void ReadAt(int64_t pos, void* buf, size_t len);
  void WriteAt(int64_t pos, const void* buf, size_t len);
  int64_t Size();

  // The cross-process lock (disk only). Raises "Wait for unlock time out" after the
  // owner's LockRetryCount failed retries (0 = retry without end). Counted across the
  // threads of this process: the byte lock is taken by the first holder and given back
  // by the last, so one thread's Unlock never frees the file under another's read.
  void Lock();
  void Unlock();

  // True when access is allowed: no encryption, or the password's digest matches the
  // options block; on a match the password becomes the cipher key.
  bool CheckPassword(const std::string& password);

  // Decrypt then decompress / compress then encrypt, as the flags say. The cipher keeps
  // a running feedback register, so it serves one value at a time (FCipherLock); zlib
  // works on state of its own per call, so values inflate on several threads at once.
  void DecodeStream(const TBytes& src, TBytes& dst, bool encrypted, bool compressed);
  void EncodeStream(const TBytes& src, TBytes& dst, bool encrypted, bool compressed);
  // Exactly len bytes through the cipher, or copied when encrypted is false.
  void DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len, bool encrypted);
  void EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len, bool encrypted);

  TTinyDBFileIOOwner* Owner() const { return FOwner; }

 private:
  void CheckHeaderId(TDbStream& s, const std::string& name);
  void OpenCommon(const std::string& name);

  TTinyDBFileIOOwner* FOwner;
  std::string FFileName;
  TTinyDBMediumType FMedium = mtDisk;
  bool FExclusive = false;
  int32_t FStartOffset = 0;
  bool FReadOnly = false;
  bool FReadOnlyFile = false;
  std::unique_ptr<TDbStream> FOwnedStream;  // disk only
  TDbStream* FStream = nullptr;
  std::unique_ptr<TCompressMgr> FCompressMgr;
  std::unique_ptr<TEncryptMgr> FEncryptMgr;
  std::array<uint8_t, fmt::kOptionsSize> FOptions{};
  std::array<uint8_t, fmt::kDirectorySize> FDirectory{};
  int FTableCount = 0;
  std::mutex FCipherLock;      // the encryption module's key and feedback register
  std::mutex FByteLockMutex;   // FByteLockDepth and taking or giving back the byte lock
  int FByteLockDepth = 0;
};

}  // namespace qv
