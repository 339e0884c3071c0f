// The portable runtime inside a portable show. A portable show is laid out as
//
//   [launcher: a static ELF program][runtime header][runtime archive][package][trailer]
//
// The launcher finds the runtime right after its own ELF image (whose size the ELF
// header gives), so it never needs the package or its trailer; the player finds the
// package through the trailer exactly as in a thin show.
//
// The runtime archive is one zstd frame (with its content checksum) holding a stream of
// entries: folders and regular files with relative paths. Everything read here comes from
// a file someone sent: every size and path is checked before use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ZSTD_CCtx_s;  // zstd's compression context (zstd.h)

namespace qv::runtime {

constexpr char kHeaderMagic[8] = {'Q', 'V', 'R', 'U', 'N', 'T', 'I', 'M'};
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kHeaderSize = 256;
constexpr char kArchiveMagic[8] = {'Q', 'V', 'A', 'R', '0', '0', '0', '1'};
// Limits that keep a damaged header from asking for absurd work.
constexpr uint64_t kMaxBlobSize = uint64_t(1) << 31;
constexpr uint64_t kMaxUnpackedSize = uint64_t(1) << 32;
constexpr uint32_t kMaxEntries = 100000;
constexpr uint32_t kMaxPathLength = 1024;

struct THeader {
  uint64_t HeaderOffset = 0;  // where the header starts in the show
  uint64_t BlobSize = 0;      // compressed archive bytes after the header
  uint64_t UnpackedSize = 0;  // total bytes of the files in the archive
  uint32_t Entries = 0;       // folders and files
  std::string Hash;           // SHA-256 of the compressed archive, 64 lowercase hex digits
  std::string Version;        // the runtime's version text
  uint64_t BlobOffset() const { return HeaderOffset + kHeaderSize; }
  uint64_t End() const { return BlobOffset() + BlobSize; }
};

// The size of the ELF image at the start of the file (the furthest of its section header
// table and its loaded segments); 0 when the file does not start with a 64-bit ELF header.
uint64_t ElfImageSize(int fd);

// Reads and checks the runtime header right after the ELF image of fd. Returns false
// (with the reason in *why) when there is none or it is damaged; fileSize bounds it.
bool ReadHeader(int fd, uint64_t fileSize, THeader& out, std::string* why = nullptr);

// Encodes a header (for the packer).
void EncodeHeader(const THeader& h, uint8_t out[kHeaderSize]);

// One entry of the archive as the reader hands it out.
struct TEntry {
  char Type = 0;      // 'd' folder, 'f' regular file
  uint32_t Mode = 0;  // 0755 or 0644 (other bits are dropped)
  std::string Path;   // relative, checked: no "..", ".", empty parts or leading '/'
  uint64_t Size = 0;  // file bytes
};

// Reads the archive of h from fd. For each entry onEntry is called; for a file, the
// bytes follow through onData (in pieces) and then onEnd. A callback returning false
// stops the walk (the result is then false with *why empty). Returns false on damaged
// input with the reason in *why. The zstd checksum and the entry count of the header are
// checked at the end.
struct TArchiveSink {
  std::function<bool(const TEntry&)> OnEntry;
  std::function<bool(const uint8_t*, size_t)> OnData;
  std::function<bool()> OnFileEnd;
};
bool ReadArchive(int fd, const THeader& h, const TArchiveSink& sink, std::string* why);

// Writes an archive (runtime_writer.cpp; the packer's side, not the launcher's): the
// entries in the order they are added, compressed into one zstd frame with its content
// checksum. The compressed bytes go to output as they are made; the hash and the header
// are the caller's. Anything the reader would refuse (an unsafe path, more entries or
// bytes than the limits, a file whose bytes do not match its size) throws
// std::runtime_error instead of being written.
class TArchiveWriter {
 public:
  using TOutput = std::function<void(const uint8_t*, size_t)>;
  // Fills buffer with up to max bytes of the file; 0 at its end.
  using TFileReader = std::function<size_t(uint8_t* buffer, size_t max)>;

  // level: zstd's compression level; workers: zstd's threads (0: compress on this one).
  TArchiveWriter(TOutput output, int level, int workers = 0);
  ~TArchiveWriter();
  TArchiveWriter(const TArchiveWriter&) = delete;
  TArchiveWriter& operator=(const TArchiveWriter&) = delete;

  void AddFolder(const std::string& path);
  // A file of size bytes (mode 0755 when executable, else 0644), read through read.
  void AddFile(const std::string& path, bool executable, uint64_t size, const TFileReader& read);
  // Writes the end mark and ends the frame. Nothing may be added afterwards.
  void Finish();

  // For the header: folders and files, the files' bytes, the compressed bytes.
  uint32_t Entries() const { return FEntries; }
  uint64_t UnpackedSize() const { return FUnpacked; }
  uint64_t BlobSize() const { return FBlobSize; }

 private:
  void Entry(char type, uint32_t mode, const std::string& path);
  void Write(const void* p, size_t n);
  void Push(const void* p, size_t n, bool end);

  TOutput FOutput;
  ::ZSTD_CCtx_s* FCtx = nullptr;
  std::string FOut;
  uint32_t FEntries = 0;
  uint64_t FUnpacked = 0;
  uint64_t FBlobSize = 0;
  bool FFinished = false;
};

// True when path is a relative path this archive may hold.
bool SafeRelativePath(const std::string& path);
// True when text is 64 lowercase hexadecimal digits.
bool IsHashText(const std::string& text);

}  // namespace qv::runtime
