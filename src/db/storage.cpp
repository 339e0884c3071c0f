/*
 * Reads and writes database bytes either in a memory vector or in a file through pread and pwrite.
 * Each memory stream enters itself in a process-wide map under a generated name, and Find turns
 * such a name back into the stream. The file stream adds its start offset to each position, keeps
 * a cached host size and takes a whole-file lock on opening. Both kinds raise an error for a read
 * that cannot be met in full.
 */
#include "db/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "db/db_error.h"

namespace qv {

// ---- memory streams ---------------------------------------------------------------

namespace {
std::mutex gMemLock;
std::map<uint64_t, TMemoryStream*>& MemRegistry() {
  static std::map<uint64_t, TMemoryStream*> reg;
  return reg;
}
uint64_t gNextMemId = 1;

std::string HexName(uint64_t id) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kHex[id & 15]);
    id >>= 4;
  } while (id);
  return ":" + s;
}
}  // namespace

TMemoryStream::TMemoryStream() : TMemoryStream(TBytes{}) {}

TMemoryStream::TMemoryStream(TBytes data) : FData(std::move(data)) {
  std::lock_guard<std::mutex> g(gMemLock);
  FId = gNextMemId++;
  FName = HexName(FId);
  MemRegistry()[FId] = this;
}

TMemoryStream::~TMemoryStream() {
  std::lock_guard<std::mutex> g(gMemLock);
  MemRegistry().erase(FId);
}

// Accepts a colon and 1 to 16 hex digits of either case. That is at most 64 bits, so the shifts
// below lose nothing; ":1a" finds stream 26.
TMemoryStream* TMemoryStream::Find(const std::string& name) {
  if (name.size() < 2 || name[0] != ':' || name.size() > 17) return nullptr;
  uint64_t id = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    int v = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (v < 0) return nullptr;
    id = (id << 4) | uint64_t(v);
  }
  std::lock_guard<std::mutex> g(gMemLock);
  auto it = MemRegistry().find(id);
  return it == MemRegistry().end() ? nullptr : it->second;
}

void TMemoryStream::ReadAt(int64_t pos, void* buf, size_t len) {
  // A counter of 3 lets two requests pass and fails the third; putting it back to 1 makes the
  // later ones fail too.
  if (FReadsLeft > 0 && --FReadsLeft == 0) {
    FReadsLeft = 1;  // keep failing
    throw EDatabaseError(msg::kStreamReadError);
  }
  // The position is tested first so that the subtraction cannot wrap.
  if (pos < 0 || uint64_t(pos) > FData.size() || len > FData.size() - uint64_t(pos))
    throw EDatabaseError(msg::kStreamReadError);
  if (len) std::memcpy(buf, FData.data() + pos, len);
}

void TMemoryStream::WriteAt(int64_t pos, const void* buf, size_t len) {
  if (FWritesLeft > 0 && --FWritesLeft == 0) {
    FWritesLeft = 1;
    throw EDatabaseError(msg::kStreamWriteError);
  }
  if (pos < 0 || pos > (int64_t(1) << 31)) throw EDatabaseError(msg::kStreamWriteError);
  // A write past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream make
  // it 12 bytes long.
  if (uint64_t(pos) + len > FData.size()) FData.resize(size_t(pos) + len);
  if (len) std::memcpy(FData.data() + pos, buf, len);
}

// ---- disk file stream -------------------------------------------------------------

TTinyDBFileStream::TTinyDBFileStream(const std::string& path, bool readOnly, bool exclusive,
                                     int32_t startOffset)
    : FStartOffset(startOffset < 0 ? 0 : startOffset), FReadOnly(readOnly) {
  FFd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (FFd < 0) throw EDatabaseError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  // Linux has no share modes: an exclusive opener holds an exclusive whole-file lock,
  // every other opener a shared one, so the two exclude each other.
  if (::flock(FFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // Saved at once, because close may change errno. The destructor does not run after a throw
    // from here, so the handle is closed by hand.
    int e = errno;
    ::close(FFd);
    FFd = -1;
    throw EDatabaseError(
        "Cannot open file \"" + path + "\". " +
        (e == EWOULDBLOCK ? "The file is being used by another process" : std::strerror(e)));
  }
  struct stat st;
  if (::fstat(FFd, &st) == 0) FHostSize = st.st_size;
}

TTinyDBFileStream::~TTinyDBFileStream() {
  if (FFd >= 0) ::close(FFd);
}

int64_t TTinyDBFileStream::Size() {
  struct stat st;
  if (::fstat(FFd, &st) == 0) FHostSize = st.st_size;
  return FHostSize - FStartOffset;
}

void TTinyDBFileStream::ReadAt(int64_t pos, void* buf, size_t len) {
  if (pos < 0) throw EDatabaseError(msg::kStreamReadError);
  int64_t host = pos + FStartOffset;
  if (host + int64_t(len) > FHostSize) Size();  // another writer may have grown it
  if (host + int64_t(len) > FHostSize) throw EDatabaseError(msg::kStreamReadError);
  auto* p = static_cast<uint8_t*>(buf);
  while (len) {
    ssize_t n = ::pread(FFd, p, len, host);
    // A signal can interrupt the call and one call may return fewer bytes than asked, so the loop
    // runs until len is zero. A return of 0 means end of file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EDatabaseError(msg::kStreamReadError);
    p += n;
    host += n;
    len -= size_t(n);
  }
}

void TTinyDBFileStream::WriteAt(int64_t pos, const void* buf, size_t len) {
  if (FReadOnly || pos < 0) throw EDatabaseError(msg::kStreamWriteError);
  // Cleared before the first byte goes out, so a write that fails halfway still counts as
  // unflushed.
  FFlushed = false;
  int64_t host = pos + FStartOffset;
  auto* p = static_cast<const uint8_t*>(buf);
  while (len) {
    ssize_t n = ::pwrite(FFd, p, len, host);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EDatabaseError(msg::kStreamWriteError);
    p += n;
    host += n;
    len -= size_t(n);
  }
  if (host > FHostSize) FHostSize = host;
}

void TTinyDBFileStream::Flush() {
  ::fsync(FFd);
  FFlushed = true;
}

// The lock belongs to the open file description, so two streams on one file conflict within a
// process as they would across processes. The call does not wait. A write lock needs a writable
// handle, hence the two kinds.
bool TTinyDBFileStream::TryLockByte() {
  struct flock fl {};
  fl.l_type = FReadOnly ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1;
  fl.l_len = 1;
  return ::fcntl(FFd, F_OFD_SETLK, &fl) == 0;
}

void TTinyDBFileStream::UnlockByte() {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1;
  fl.l_len = 1;
  ::fcntl(FFd, F_OFD_SETLK, &fl);
}

}  // namespace qv
