// The writing side of the runtime archive (runtime_format.h): the packer makes the
// archive here, next to the reader in runtime_format.cpp, so both follow one format.
// Kept out of the launcher, which only reads.
#include <zstd.h>

#include <stdexcept>
#include <vector>

#include "launcher/runtime_format.h"

namespace qv::runtime {

namespace {

// Writes the lowest byte first on any machine: 0755 is 0x1ED, so in 4 bytes it becomes ED 01 00
// 00. Bits above the given width are dropped.
void PutLE(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char(uint8_t(v >> (8 * i)));
}

}  // namespace

TArchiveWriter::TArchiveWriter(TOutput output, int level, int workers)
    : FOutput(std::move(output)) {
  FCtx = ZSTD_createCCtx();
  if (!FCtx) throw std::runtime_error("out of memory");
  ZSTD_CCtx_setParameter(FCtx, ZSTD_c_compressionLevel, level);
  // zstd then ends the frame with a checksum of the unpacked data, so a decoder notices damage.
  ZSTD_CCtx_setParameter(FCtx, ZSTD_c_checksumFlag, 1);
  if (workers > 0) ZSTD_CCtx_setParameter(FCtx, ZSTD_c_nbWorkers, workers);
  FOut.resize(ZSTD_CStreamOutSize());
  // The magic goes through the compressor too, so it opens the unpacked stream and not the
  // compressed blob.
  Write(kArchiveMagic, sizeof kArchiveMagic);
}

TArchiveWriter::~TArchiveWriter() { ZSTD_freeCCtx(FCtx); }

// All checks come before the first write, so a refused entry adds nothing to the stream. The
// folder "lib" takes 10 bytes: 'd', 4 of mode, 03 00, then the name without a terminator.
void TArchiveWriter::Entry(char type, uint32_t mode, const std::string& path) {
  if (FFinished) throw std::runtime_error("the runtime archive is finished");
  if (!SafeRelativePath(path)) throw std::runtime_error("unusable path " + path);
  if (FEntries >= kMaxEntries) throw std::runtime_error("too many entries");
  std::string e;
  e += type;
  PutLE(e, mode, 4);
  PutLE(e, path.size(), 2);
  e += path;
  Write(e.data(), e.size());
  ++FEntries;
}

void TArchiveWriter::AddFolder(const std::string& path) { Entry('d', 0755, path); }

void TArchiveWriter::AddFile(const std::string& path, bool executable, uint64_t size,
                             const TFileReader& read) {
  // Subtracts from the limit because a huge size added to the total could wrap round and pass.
  if (size > kMaxUnpackedSize - FUnpacked) throw std::runtime_error("too many bytes: " + path);
  Entry('f', executable ? 0755 : 0644, path);
  std::string sz;
  PutLE(sz, size, 8);
  Write(sz.data(), sz.size());
  std::vector<uint8_t> buf(1 << 20);
  uint64_t done = 0;
  for (;;) {
    const size_t n = read(buf.data(), buf.size());
    if (n == 0) break;
    done += n;
    // Stops before the surplus is written. A source that ends early also fails the test below. The
    // header and size are already in the stream by then, so after the throw the archive has to be
    // discarded.
    if (done > size) break;
    Write(buf.data(), n);
  }
  if (done != size) throw std::runtime_error("the size of " + path + " changed while it was read");
  FUnpacked += size;
}

void TArchiveWriter::Finish() {
  if (FFinished) return;
  const char end = 'E';
  Write(&end, 1);
  Push(nullptr, 0, true);
  FFinished = true;
}

void TArchiveWriter::Write(const void* p, size_t n) { Push(p, n, false); }

void TArchiveWriter::Push(const void* p, size_t n, bool end) {
  ZSTD_inBuffer in{p, n, 0};
  const ZSTD_EndDirective mode = end ? ZSTD_e_end : ZSTD_e_continue;
  for (;;) {
    ZSTD_outBuffer out{FOut.data(), FOut.size(), 0};
    const size_t left = ZSTD_compressStream2(FCtx, &out, &in, mode);
    if (ZSTD_isError(left)) throw std::runtime_error(ZSTD_getErrorName(left));
    if (out.pos) {
      FOutput(reinterpret_cast<const uint8_t*>(FOut.data()), out.pos);
      FBlobSize += out.pos;
    }
    // When ending, zstd returns the bytes it still has to flush, so 0 means a complete frame.
    // Otherwise the result is only a hint, and the consumed input decides.
    if (end ? left == 0 : in.pos == in.size) break;
  }
}

}  // namespace qv::runtime
