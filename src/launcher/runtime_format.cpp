/*
 * Finds the portable runtime in a show file and unpacks it as a stream, treating each size and
 * path as data that may be damaged. ReadHeader measures the ELF image with ElfImageSize, reads the
 * fixed header right behind it and checks its fields; ReadArchive then takes that header and walks
 * the entries. Its bytes come from a stream object that reads compressed pieces with pread,
 * decompresses them into a buffer and hands out exactly as many as the parser asks for. A call to
 * ReadArchive needs a header that ReadHeader accepted, since its sizes and counts bound the walk.
 */
#include "launcher/runtime_format.h"

#include <elf.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qv::runtime {

namespace {

// Reads at explicit offsets, so the descriptor's own position is neither used nor moved. Short
// reads are continued and interrupted ones retried; reaching the end of the file before n bytes
// counts as failure.
bool PreadAll(int fd, void* buf, size_t n, uint64_t at) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
    at += uint64_t(r);
  }
  return true;
}

// Little-endian whatever the machine: it starts at the highest byte and shifts down, so the bytes
// 01 02 followed by six zeros give (2 << 8) | 1 = 513.
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void Fail(std::string* why, const char* text) {
  if (why) *why = text;
}

// Decompresses the archive frame as a stream of bytes pulled by the entry parser.
class TUnpackStream {
 public:
  // Starts just behind the header and may take BlobSize bytes at most, so the package that follows
  // the archive is never fed to zstd.
  TUnpackStream(int fd, const THeader& h) : FFd(fd), FAt(h.BlobOffset()), FLeft(h.BlobSize) {
    FCtx = ZSTD_createDCtx();
    FIn.resize(ZSTD_DStreamInSize());
    FOut.resize(ZSTD_DStreamOutSize());
  }
  ~TUnpackStream() { ZSTD_freeDCtx(FCtx); }

  // Copies exactly n bytes (or hands them to sink when dst is null).
  bool Read(uint8_t* dst, uint64_t n, const std::function<bool(const uint8_t*, size_t)>* sink,
            std::string* why) {
    while (n > 0) {
      if (FPos == FHave && !Fill(why)) return false;
      // A successful Fill that left the buffer empty means the input is used up while the caller
      // still needs bytes.
      if (FPos == FHave) {
        Fail(why, "the runtime archive ends early");
        return false;
      }
      size_t take = size_t(std::min<uint64_t>(n, FHave - FPos));
      if (dst) {
        std::memcpy(dst, FOut.data() + FPos, take);
        dst += take;
      } else if (sink && *sink && !(*sink)(FOut.data() + FPos, take)) {
        // An empty reason tells the caller that its own callback stopped the walk, not damage in
        // the archive.
        if (why) why->clear();
        return false;
      }
      FPos += take;
      n -= take;
    }
    return true;
  }

  // After the last entry: the frame must end here, with its checksum right.
  bool Finish(std::string* why) {
    if (FPos != FHave) {
      Fail(why, "the runtime archive has bytes after its last entry");
      return false;
    }
    // The last content bytes can come out before zstd has consumed the end of the frame and its
    // checksum. Filling on until the frame is done makes that check happen; any further output
    // would be content after the end mark.
    while (!FFrameDone) {
      if (!Fill(why)) return false;
      if (FHave > 0) {
        Fail(why, "the runtime archive has bytes after its last entry");
        return false;
      }
      if (!FFrameDone && FLeft == 0 && FInPos == FInHave) {
        Fail(why, "the runtime archive ends early");
        return false;
      }
    }
    if (FLeft != 0 || FInPos != FInHave) {
      Fail(why, "the runtime archive has bytes after its compressed frame");
      return false;
    }
    return true;
  }

 private:
  // Decompresses the next piece into FOut; FHave may be 0 when input ran out.
  bool Fill(std::string* why) {
    // Drops the old output, so it may be called only when FPos has reached FHave; Read and Finish
    // both make sure of that.
    FPos = FHave = 0;
    for (;;) {
      // New input is loaded only when the old piece is fully consumed, because zstd may stop in
      // the middle of it when the output buffer is full.
      if (FInPos == FInHave && FLeft > 0) {
        size_t want = size_t(std::min<uint64_t>(FIn.size(), FLeft));
        if (!PreadAll(FFd, FIn.data(), want, FAt)) {
          Fail(why, "cannot read the runtime archive");
          return false;
        }
        FAt += want;
        FLeft -= want;
        FInPos = 0;
        FInHave = want;
      }
      if (FFrameDone) {
        // Anything after the frame is damage: report it through the caller's checks.
        if (FInPos != FInHave) {
          Fail(why, "the runtime archive has bytes after its compressed frame");
          return false;
        }
        return true;
      }
      ZSTD_inBuffer in{FIn.data(), FInHave, FInPos};
      ZSTD_outBuffer out{FOut.data(), FOut.size(), 0};
      size_t r = ZSTD_decompressStream(FCtx, &out, &in);
      FInPos = in.pos;
      if (ZSTD_isError(r)) {
        if (why) *why = std::string("the runtime archive is damaged (") + ZSTD_getErrorName(r) + ")";
        return false;
      }
      // A result of 0 means the frame is fully decoded and flushed. The same call may also have
      // produced bytes, so they are still handed out and the flag takes effect on the next Fill.
      if (r == 0) FFrameDone = true;
      FHave = out.pos;
      if (FHave > 0) return true;
      if (FInPos == FInHave && FLeft == 0) return true;  // nothing more to give
    }
  }

  int FFd;
  // The next file offset to read and the compressed bytes still unread; their sum stays at the end
  // of the archive.
  uint64_t FAt, FLeft;
  ZSTD_DCtx* FCtx;
  std::vector<uint8_t> FIn, FOut;
  // FInPos to FInHave is compressed input not yet consumed, FPos to FHave is decompressed output
  // not yet handed out.
  size_t FInPos = 0, FInHave = 0, FPos = 0, FHave = 0;
  bool FFrameDone = false;
};

}  // namespace

// Takes the furthest end of the tables and segments. With a section table of 10 entries of 64
// bytes at 9000 and a last segment of 5000 bytes at 4096, the ends are 9640 and 9096, so the
// result is 9640 and the runtime header is expected there.
uint64_t ElfImageSize(int fd) {
  Elf64_Ehdr eh;
  if (!PreadAll(fd, &eh, sizeof eh, 0)) return 0;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return 0;
  uint64_t end = eh.e_ehsize;
  if (eh.e_shoff && eh.e_shentsize) end = std::max<uint64_t>(end, eh.e_shoff + uint64_t(eh.e_shnum) * eh.e_shentsize);
  if (eh.e_phoff && eh.e_phentsize == sizeof(Elf64_Phdr) && eh.e_phnum < 256) {
    end = std::max<uint64_t>(end, eh.e_phoff + uint64_t(eh.e_phnum) * eh.e_phentsize);
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
      Elf64_Phdr ph;
      if (!PreadAll(fd, &ph, sizeof ph, eh.e_phoff + uint64_t(i) * sizeof ph)) return 0;
      // Capping both values at 2^40 keeps their sum from wrapping round to a small end.
      if (ph.p_offset > (uint64_t(1) << 40) || ph.p_filesz > (uint64_t(1) << 40)) return 0;
      end = std::max<uint64_t>(end, ph.p_offset + ph.p_filesz);
    }
  }
  return end;
}

// Uppercase digits are refused too. The cache folder is named from this text, so it must hold
// nothing but hex digits.
bool IsHashText(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool SafeRelativePath(const std::string& path) {
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || path.back() == '/')
    return false;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Checks whole parts, so "a/../b" and "a//b" are refused while "..a/b" passes.
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (c == '\0') return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// HeaderOffset is not stored, as the reader derives it from the ELF image. Unused bytes stay zero,
// and a version is cut to 63 bytes so that a zero always follows it.
void EncodeHeader(const THeader& h, uint8_t out[kHeaderSize]) {
  std::memset(out, 0, kHeaderSize);
  std::memcpy(out, kHeaderMagic, 8);
  Put32(out + 8, kFormatVersion);
  Put32(out + 12, kHeaderSize);
  Put64(out + 16, h.BlobSize);
  Put64(out + 24, h.UnpackedSize);
  Put32(out + 32, h.Entries);
  std::memcpy(out + 40, h.Hash.data(), std::min<size_t>(64, h.Hash.size()));
  std::memcpy(out + 104, h.Version.data(), std::min<size_t>(63, h.Version.size()));
}

bool ReadHeader(int fd, uint64_t fileSize, THeader& out, std::string* why) {
  uint64_t at = ElfImageSize(fd);
  if (at == 0) {
    Fail(why, "not a program file");
    return false;
  }
  uint8_t b[kHeaderSize];
  if (at + kHeaderSize > fileSize || !PreadAll(fd, b, kHeaderSize, at) ||
      std::memcmp(b, kHeaderMagic, 8) != 0) {
    Fail(why, "no portable runtime");
    return false;
  }
  if (Get32(b + 8) != kFormatVersion || Get32(b + 12) != kHeaderSize) {
    Fail(why, "a portable runtime of an unknown format");
    return false;
  }
  THeader h;
  h.HeaderOffset = at;
  h.BlobSize = Get64(b + 16);
  h.UnpackedSize = Get64(b + 24);
  h.Entries = Get32(b + 32);
  h.Hash.assign(reinterpret_cast<const char*>(b + 40), 64);
  const char* v = reinterpret_cast<const char*>(b + 104);
  h.Version.assign(v, strnlen(v, 63));
  for (char c : h.Version)
    if (c < 0x20 || c > 0x7e) {
      Fail(why, "the runtime header is damaged");
      return false;
    }
  if (!IsHashText(h.Hash) || h.BlobSize == 0 || h.BlobSize > kMaxBlobSize ||
      h.UnpackedSize > kMaxUnpackedSize || h.Entries > kMaxEntries ||
      h.End() > fileSize) {
    Fail(why, "the runtime header is damaged");
    return false;
  }
  // Assigned only after every check has passed, so a failed call leaves the caller's header
  // untouched.
  out = h;
  return true;
}

bool ReadArchive(int fd, const THeader& h, const TArchiveSink& sink, std::string* why) {
  TUnpackStream s(fd, h);
  uint8_t magic[8];
  if (!s.Read(magic, 8, nullptr, why)) return false;
  if (std::memcmp(magic, kArchiveMagic, 8) != 0) {
    Fail(why, "the runtime archive is damaged (no archive signature)");
    return false;
  }
  uint32_t entries = 0;
  uint64_t total = 0;
  for (;;) {
    uint8_t type;
    if (!s.Read(&type, 1, nullptr, why)) return false;
    if (type == 'E') break;
    if (type != 'd' && type != 'f') {
      Fail(why, "the runtime archive is damaged (unknown entry)");
      return false;
    }
    if (++entries > h.Entries) {
      Fail(why, "the runtime archive has more entries than its header says");
      return false;
    }
    uint8_t fixed[6];
    if (!s.Read(fixed, 6, nullptr, why)) return false;
    TEntry e;
    e.Type = char(type);
    // Drops setuid and similar bits and write access for group and others: 0777 becomes 0755.
    e.Mode = Get32(fixed) & 0755;
    // The six bytes are a 32-bit mode and a 16-bit path length, low byte first: 2C 01 means 300.
    uint32_t len = uint32_t(fixed[4]) | uint32_t(fixed[5]) << 8;
    if (len == 0 || len > kMaxPathLength) {
      Fail(why, "the runtime archive is damaged (path length)");
      return false;
    }
    e.Path.resize(len);
    if (!s.Read(reinterpret_cast<uint8_t*>(e.Path.data()), len, nullptr, why)) return false;
    if (!SafeRelativePath(e.Path)) {
      Fail(why, "the runtime archive holds an unsafe path");
      return false;
    }
    if (type == 'f') {
      uint8_t sz[8];
      if (!s.Read(sz, 8, nullptr, why)) return false;
      e.Size = Get64(sz);
      total += e.Size;
      // The single size is tested as well because the sum can wrap: with a limit of 100 and 60
      // bytes so far, a size of 2^64 - 10 would bring total to 50.
      if (e.Size > h.UnpackedSize || total > h.UnpackedSize) {
        Fail(why, "the runtime archive holds more bytes than its header says");
        return false;
      }
    }
    if (sink.OnEntry && !sink.OnEntry(e)) {
      if (why) why->clear();
      return false;
    }
    if (type == 'f') {
      if (!s.Read(nullptr, e.Size, &sink.OnData, why)) return false;
      if (sink.OnFileEnd && !sink.OnFileEnd()) {
        if (why) why->clear();
        return false;
      }
    }
  }
  // The loop refuses too many entries or bytes; this catches too few.
  if (entries != h.Entries || total != h.UnpackedSize) {
    Fail(why, "the runtime archive does not match its header");
    return false;
  }
  return s.Finish(why);
}

}  // namespace qv::runtime
