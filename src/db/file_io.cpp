/*
 * Opens a database held in a disk file or a registered memory stream and moves its bytes in and
 * out. Opening checks the header, then loads the options block and table directory into memory;
 * the options select the compression and cipher modules, and the directory turns table numbers
 * into positions. A non-null FStream means open, and it points at either the owned file stream or
 * a borrowed memory stream. The password check sets the cipher key, so it comes before encrypted
 * values are encoded or decoded. One mutex guards the cipher, another the count of lock holders.
 */
#include "db/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/byte_order.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "db/modules/compress_zlib.h"
#include "db/modules/encrypt_base.h"
#include "db/modules/hashes.h"

namespace qv {

std::string ReadName(const uint8_t* p) {
  size_t n = 0;
  while (n < size_t(fmt::kNameSize) && p[n] != 0) ++n;
  return Cp936ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

void WriteName(uint8_t* p, const std::string& utf8) {
  std::string bytes = Utf8ToCp936Lossy(utf8);
  if (bytes.size() > size_t(fmt::kMaxNameChars)) bytes.resize(fmt::kMaxNameChars);
  // Clearing the whole field first leaves no bytes of a longer earlier name behind the new one,
  // and supplies the NUL that ReadName stops at.
  std::memset(p, 0, fmt::kNameSize);
  std::memcpy(p, bytes.data(), bytes.size());
}

namespace {

// The text of a fixed-width field up to its first NUL.
std::string FieldText(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Only a regular file counts; a directory of that name gives false.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Linux has no read-only attribute: a file without any write permission bit plays it.
bool HasReadOnlyAttribute(const std::string& path) {
  struct stat st;
  // 0222 covers the write bits of owner, group and others: mode 0444 gives true, mode 0644 gives
  // false.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

}  // namespace

TTinyDBFileIO::TTinyDBFileIO(TTinyDBFileIOOwner* owner)
    : FOwner(owner),
      FCompressMgr(std::make_unique<TCompressMgr>(this)),
      FEncryptMgr(std::make_unique<TEncryptMgr>(this)) {
  // Without an owner the callbacks stay unset. The lambdas capture this, so they hold only while
  // the object stays at its address.
  if (FOwner) {
    FCompressMgr->OnCompressProgress = [this](int p) { FOwner->DoCompressProgress(p); };
    FCompressMgr->OnUncompressProgress = [this](int p) { FOwner->DoUncompressProgress(p); };
    FEncryptMgr->OnEncryptProgress = [this](int p) { FOwner->DoEncryptProgress(p); };
    FEncryptMgr->OnDecryptProgress = [this](int p) { FOwner->DoDecryptProgress(p); };
  }
}

TTinyDBFileIO::~TTinyDBFileIO() {
  Close();
}

void TTinyDBFileIO::CheckHeaderId(TDbStream& s, const std::string& name) {
  uint8_t id[fmt::kHeaderIdSize] = {};
  // The size is tested before the read, so a file too short for a header reports an invalid
  // database rather than a stream error.
  if (s.Size() < fmt::kHeaderIdSize) throw EDatabaseError(FormatMsg(msg::kInvalidTinyDB, name));
  s.ReadAt(fmt::kSignaturePos, id, sizeof id);
  if (FieldText(id, fmt::kSignatureSize) != fmt::kSignature)
    throw EDatabaseError(FormatMsg(msg::kInvalidTinyDB, name));
  std::string version = FieldText(id + fmt::kSignatureSize, fmt::kVersionSize);
  // The incompatible version is tested by equality before the order test, so it gets its own
  // message.
  if (version == fmt::kIncompatibleVersion) throw EDatabaseError(msg::kVersionNotCompatible);
  // Plain byte-string order: "2.00", "2.1" and "3" come after "2.0"; "1.5" and "" before.
  if (version.compare(fmt::kNewestVersion) > 0) throw EDatabaseError(msg::kVersionTooHigh);
}

void TTinyDBFileIO::Open(const std::string& name, TTinyDBMediumType medium, int32_t startOffset,
                         bool readOnly, bool exclusive) {
  if (IsOpen()) return;
  FMedium = medium;
  FExclusive = exclusive;
  FReadOnly = readOnly;
  FStartOffset = startOffset < 0 ? 0 : startOffset;
  // Cleared on each open, because only the disk branch sets it and a memory stream must not
  // inherit the value of an earlier file.
  FReadOnlyFile = false;
  try {
    if (medium == mtDisk) {
      if (!FileExists(name)) throw EDatabaseError(FormatMsg(msg::kCannotOpenFile, name));
      {
        // Signature and version through a short-lived read-only handle, as a check that
        // must not disturb (or be refused by) the handle opened below.
        TTinyDBFileStream probe(name, true, false, FStartOffset);
        CheckHeaderId(probe, name);
      }
      // Must be known before the stream is created: a file without write bits is opened for
      // reading even when the caller asked for write access.
      FReadOnlyFile = HasReadOnlyAttribute(name);
      FOwnedStream = std::make_unique<TTinyDBFileStream>(name, FReadOnly || FReadOnlyFile,
                                                         exclusive, FStartOffset);
      FStream = FOwnedStream.get();
    } else {
      // A memory name is a colon followed by at least one hex digit, such as ":1A3F"; ":" alone
      // and ":xyz" are refused before the lookup.
      bool wellFormed = name.size() >= 2 && name[0] == ':';
      for (size_t i = 1; wellFormed && i < name.size(); ++i)
        wellFormed = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
      if (!wellFormed) throw EDatabaseError(FormatMsg(msg::kInvalidDatabaseName, name));
      TMemoryStream* mem = TMemoryStream::Find(name);
      if (!mem) throw EDatabaseError(FormatMsg(msg::kCannotOpenFile, name));
      CheckHeaderId(*mem, name);
      // Borrowed: FOwnedStream stays empty, so Close forgets this stream without destroying it.
      FStream = mem;
    }
    OpenCommon(name);
  } catch (...) {
    // FStream may already be set when the header or directory turns out bad, and IsOpen would then
    // report true, so it is cleared before the error goes on.
    Close();
    throw;
  }
}

void TTinyDBFileIO::OpenCommon(const std::string& name) {
  FFileName = name;
  // The options must be loaded first, since Compressed, Encrypted and the algorithm names below
  // all read from FOptions.
  FStream->ReadAt(fmt::kOptionsPos, FOptions.data(), FOptions.size());
  if (Compressed()) FCompressMgr->SelectAlgorithm(CompressionName());
  if (Encrypted()) {
    FEncryptMgr->SelectAlgorithm(EncryptionName());
    FEncryptMgr->SetMode(CipherMode());
  }
  FStream->ReadAt(fmt::kDirectoryPos, FDirectory.data(), FDirectory.size());
  int32_t count = LoadLE32(FDirectory.data() + fmt::kDirTableCount);
  // The count is checked before it is stored, because TableHeaderPos uses FTableCount as its only
  // upper bound when indexing the directory.
  if (count < 0 || count > fmt::kMaxTables)
    throw EDatabaseError(FormatMsg(msg::kCorrupt, "table count " + std::to_string(count)));
  FTableCount = count;
}

void TTinyDBFileIO::Close() {
  FOwnedStream.reset();
  FStream = nullptr;
  // With a count of 0, TableHeaderPos refuses every table number after closing.
  FTableCount = 0;
}

// A closed object counts as flushed.
bool TTinyDBFileIO::IsFlushed() const {
  return FStream ? FStream->IsFlushed() : true;
}

void TTinyDBFileIO::Flush() {
  if (FStream && FStream->IsFileStream()) FStream->Flush();
}

std::string TTinyDBFileIO::CompressionName() const {
  return ReadName(FOptions.data() + fmt::kOptCompressName);
}

std::string TTinyDBFileIO::EncryptionName() const {
  return ReadName(FOptions.data() + fmt::kOptEncryptName);
}

std::string TTinyDBFileIO::PasswordDigestText() const {
  return FieldText(FOptions.data() + fmt::kOptPasswordDigest, fmt::kOptPasswordDigestSize);
}

int32_t TTinyDBFileIO::TableHeaderPos(int tableNo) const {
  if (tableNo < 0 || tableNo >= FTableCount)
    throw EDatabaseError(FormatMsg(msg::kCorrupt, "table number " + std::to_string(tableNo)));
  // Positions are 4-byte entries in the directory copy read at open, so table 3 is found 12 bytes
  // past the start of the list.
  return LoadLE32(FDirectory.data() + fmt::kDirPositions + 4 * tableNo);
}

std::vector<std::string> TTinyDBFileIO::TableNames() {
  std::vector<std::string> names;
  names.reserve(size_t(FTableCount));
  uint8_t name[fmt::kNameSize];
  for (int i = 0; i < FTableCount; ++i) {
    ReadAt(TableHeaderPos(i) + fmt::kThName, name, sizeof name);
    names.push_back(ReadName(name));
  }
  return names;
}

void TTinyDBFileIO::ReadTableHeader(int tableNo, TTableHeaderBuf& buf) {
  ReadAt(TableHeaderPos(tableNo), buf.data(), buf.size());
}

void TTinyDBFileIO::WriteTableHeader(int tableNo, const TTableHeaderBuf& buf) {
  WriteAt(TableHeaderPos(tableNo), buf.data(), buf.size());
}

void TTinyDBFileIO::ReadAt(int64_t pos, void* buf, size_t len) {
  if (!FStream) throw EDatabaseError(msg::kDatabaseClosed);
  FStream->ReadAt(pos, buf, len);
}

void TTinyDBFileIO::WriteAt(int64_t pos, const void* buf, size_t len) {
  if (!FStream) throw EDatabaseError(msg::kDatabaseClosed);
  // Every stored position is an int32: a database cannot grow past 2 GiB.
  if (pos < 0 || pos + int64_t(len) > INT32_MAX) throw EDatabaseError(msg::kStreamWriteError);
  FStream->WriteAt(pos, buf, len);
}

int64_t TTinyDBFileIO::Size() {
  if (!FStream) throw EDatabaseError(msg::kDatabaseClosed);
  return FStream->Size();
}

void TTinyDBFileIO::Lock() {
  if (!FStream || FMedium != mtDisk) return;
  std::lock_guard<std::mutex> g(FByteLockMutex);
  // The byte is already held for this object, so a further holder only raises the count.
  if (FByteLockDepth > 0) {
    ++FByteLockDepth;
    return;
  }
  auto* fs = static_cast<TTinyDBFileStream*>(FStream);
  int failures = 0;
  while (!fs->TryLockByte()) {
    ++failures;
    int retries = FOwner ? FOwner->LockRetryCount() : 20;
    // With the defaults of 20 retries and 100 ms, the 21st failure raises the error after about
    // two seconds of sleep. The owner is asked on each round, so a changed setting takes effect
    // during the wait.
    if (retries != 0 && failures > retries) throw EDatabaseError(msg::kLockTimeout);
    int wait = FOwner ? FOwner->LockWaitTime() : 100;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  // Set only once the byte is held; a timeout leaves the count at 0.
  FByteLockDepth = 1;
}

void TTinyDBFileIO::Unlock() {
  if (!FStream || FMedium != mtDisk) return;
  std::lock_guard<std::mutex> g(FByteLockMutex);
  // An Unlock without a holder does nothing, and only the step from 1 to 0 releases the byte.
  if (FByteLockDepth == 0 || --FByteLockDepth > 0) return;
  static_cast<TTinyDBFileStream*>(FStream)->UnlockByte();
}

bool TTinyDBFileIO::CheckPassword(const std::string& password) {
  if (!IsOpen()) return false;
  if (!Encrypted()) return true;
  // A password with a character outside code page 936 cannot be the one the database
  // was made with; folding such characters to '?' would let many texts open it.
  std::optional<std::string> bytes = Utf8ToCp936(password);
  // The qv:: prefix selects the function that computes a digest; the member of the same name
  // returns the stored one. On a mismatch the method returns before InitKey, leaving the current
  // key alone.
  if (!bytes || qv::PasswordDigestText(*bytes) != PasswordDigestText()) return false;
  std::lock_guard<std::mutex> g(FCipherLock);
  FEncryptMgr->InitKey(*bytes);
  return true;
}

void TTinyDBFileIO::DecodeStream(const TBytes& src, TBytes& dst, bool encrypted, bool compressed) {
  if (!encrypted && !compressed) {
    if (&src != &dst) dst = src;
    return;
  }
  if (!compressed) {
    std::lock_guard<std::mutex> g(FCipherLock);
    FEncryptMgr->DecodeStream(src, dst);
    return;
  }
  if (!encrypted) {
    FCompressMgr->DecodeStream(src, dst);
    return;
  }
  // Undoes EncodeStream in reverse order. The inner scope drops the cipher lock before inflating,
  // so other threads can decrypt meanwhile.
  TBytes plain;
  {
    std::lock_guard<std::mutex> g(FCipherLock);
    FEncryptMgr->DecodeStream(src, plain);
  }
  FCompressMgr->DecodeStream(plain, dst);
}

void TTinyDBFileIO::EncodeStream(const TBytes& src, TBytes& dst, bool encrypted, bool compressed) {
  if (!encrypted && !compressed) {
    if (&src != &dst) dst = src;
    return;
  }
  if (!encrypted) {
    FCompressMgr->EncodeStream(src, dst);
    return;
  }
  if (!compressed) {
    std::lock_guard<std::mutex> g(FCipherLock);
    FEncryptMgr->EncodeStream(src, dst);
    return;
  }
  TBytes packed;
  // Compression comes first because encrypted bytes hardly shrink, and it runs before the cipher
  // lock is taken.
  FCompressMgr->EncodeStream(src, packed);
  std::lock_guard<std::mutex> g(FCipherLock);
  FEncryptMgr->EncodeStream(packed, dst);
}

void TTinyDBFileIO::DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len, bool encrypted) {
  if (encrypted) {
    std::lock_guard<std::mutex> g(FCipherLock);
    FEncryptMgr->DecodeBuffer(src, dst, len);
  } else if (src != dst && len) {
    // memmove allows the two ranges to overlap; equal pointers or a zero length need no copy.
    std::memmove(dst, src, len);
  }
}

void TTinyDBFileIO::EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len, bool encrypted) {
  if (encrypted) {
    std::lock_guard<std::mutex> g(FCipherLock);
    FEncryptMgr->EncodeBuffer(src, dst, len);
  } else if (src != dst && len) {
    std::memmove(dst, src, len);
  }
}

}  // namespace qv
