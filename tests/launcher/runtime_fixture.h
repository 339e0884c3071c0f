// Small runtime files for the launcher's tests: a bare 64-bit ELF header standing for the
// launcher, the runtime header and an archive made with the format's own writer.
#pragma once

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/runtime_format.h"

namespace qv::test {

// A file's bytes handed to TArchiveWriter::AddFile.
inline runtime::TArchiveWriter::TFileReader BytesReader(const std::string& bytes) {
  auto at = std::make_shared<size_t>(0);
  return [bytes, at](uint8_t* buf, size_t max) {
    const size_t n = std::min(max, bytes.size() - *at);
    std::memcpy(buf, bytes.data() + *at, n);
    *at += n;
    return n;
  };
}

// Writes path: [ELF header][runtime header][archive made by fill]; hash names the
// runtime (64 lowercase hex digits). Returns the header as written.
inline runtime::THeader WriteRuntimeFile(const std::string& path, const std::string& hash,
                                         const std::function<void(runtime::TArchiveWriter&)>& fill) {
  std::string blob;
  runtime::TArchiveWriter writer(
      [&](const uint8_t* p, size_t n) { blob.append(reinterpret_cast<const char*>(p), n); }, 3);
  fill(writer);
  writer.Finish();
  runtime::THeader h;
  h.HeaderOffset = sizeof(Elf64_Ehdr);
  h.BlobSize = writer.BlobSize();
  h.UnpackedSize = writer.UnpackedSize();
  h.Entries = writer.Entries();
  h.Hash = hash;
  h.Version = "test";
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ehsize = sizeof eh;
  uint8_t header[runtime::kHeaderSize];
  runtime::EncodeHeader(h, header);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&eh), sizeof eh);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(blob.data(), std::streamsize(blob.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  return h;
}

// The small runtime the cache tests unpack: a player and a library in folders.
inline runtime::THeader WriteSmallRuntime(const std::string& path,
                                          const std::string& hash = std::string(64, 'a')) {
  return WriteRuntimeFile(path, hash, [](runtime::TArchiveWriter& w) {
    w.AddFolder("bin");
    w.AddFile("bin/quorvex", true, 12, BytesReader("#!/bin/sh\n:\n"));
    w.AddFolder("lib");
    w.AddFile("lib/libbig.so", false, 300000, BytesReader(std::string(300000, 'x')));
  });
}

// An open descriptor, closed when it goes.
struct TFd {
  explicit TFd(const std::string& path) : Fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  int Fd;
};

}  // namespace qv::test
