// The launcher's reader of the portable runtime, on bytes someone sent. After a first
// byte 'F' the rest is a whole show file (ELF image, runtime header, archive); otherwise
// the bytes are the archive's content before compression, which the harness compresses
// into a well-formed frame behind a valid header, so that mutations reach the entry
// parser instead of dying in the zstd frame. Either reading fails with a reason, or every
// entry has a safe relative path and each file hands out exactly its declared size.
#include <elf.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zstd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/runtime_format.h"

namespace {

// A file descriptor over bytes in memory, as the launcher reads its own show file.
int MemoryFile(const std::vector<uint8_t>& bytes) {
  int fd = memfd_create("fuzz-show", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0) std::abort();
    done += size_t(w);
  }
  return fd;
}

// The smallest ELF image: a 64-bit header with no segments or sections.
std::vector<uint8_t> ElfStub() {
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_ehsize = sizeof eh;
  const auto* p = reinterpret_cast<const uint8_t*>(&eh);
  return std::vector<uint8_t>(p, p + sizeof eh);
}

void Walk(int fd, uint64_t fileSize) {
  qv::runtime::THeader h;
  std::string why;
  if (!qv::runtime::ReadHeader(fd, fileSize, h, &why)) {
    if (why.empty()) std::abort();
    return;
  }
  uint64_t expected = 0, got = 0;
  bool inFile = false;
  qv::runtime::TArchiveSink sink;
  sink.OnEntry = [&](const qv::runtime::TEntry& e) {
    if (inFile || !qv::runtime::SafeRelativePath(e.Path)) std::abort();
    if (e.Type != 'd' && e.Type != 'f') std::abort();
    inFile = e.Type == 'f';
    expected = e.Size;
    got = 0;
    return true;
  };
  // A frame can expand a few bytes into gigabytes (the header allows up to 4 GiB, as a
  // runtime may be large); past 64 MiB the walk stops, as a launcher's full disk would.
  uint64_t seen = 0;
  sink.OnData = [&](const uint8_t*, size_t n) {
    if (!inFile) std::abort();
    got += n;
    seen += n;
    return seen < (uint64_t(64) << 20);
  };
  sink.OnFileEnd = [&] {
    if (!inFile || got != expected) std::abort();
    inFile = false;
    return true;
  };
  qv::runtime::ReadArchive(fd, h, sink, &why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file;
  if (size > 0 && data[0] == 'F') {
    file.assign(data + 1, data + size);
  } else {
    std::vector<uint8_t> blob(ZSTD_compressBound(size));
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    const size_t n = ZSTD_compress2(cctx, blob.data(), blob.size(), data, size);
    ZSTD_freeCCtx(cctx);
    if (ZSTD_isError(n)) std::abort();
    blob.resize(n);
    qv::runtime::THeader h;
    h.BlobSize = blob.size();
    h.UnpackedSize = qv::runtime::kMaxUnpackedSize;
    h.Entries = qv::runtime::kMaxEntries;
    h.Hash = std::string(64, 'a');
    h.Version = "fuzz";
    uint8_t header[qv::runtime::kHeaderSize];
    qv::runtime::EncodeHeader(h, header);
    file = ElfStub();
    file.insert(file.end(), header, header + sizeof header);
    file.insert(file.end(), blob.begin(), blob.end());
  }
  const int fd = MemoryFile(file);
  Walk(fd, file.size());
  close(fd);
  return 0;
}
