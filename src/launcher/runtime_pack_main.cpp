// qv-runtime-pack: writes the head of every portable show, the launcher followed by the
// runtime header and the zstd-compressed archive of a staged runtime folder.
//   qv-runtime-pack --launcher FILE --stage DIR --version TEXT --out FILE [--level N]
// Entries are written (TArchiveWriter, launcher/runtime_format.h) in sorted path order
// with fixed modes, so the same stage gives the same bytes (and the same content hash,
// which names the users' cache folders).
#include <gcrypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/runtime_format.h"

namespace fs = std::filesystem;
using namespace qv::runtime;

namespace {

// SHA-256 of the compressed archive as it is written (names the users' cache folders).
class TSha256 {
 public:
  TSha256() { gcry_md_open(&FMd, GCRY_MD_SHA256, 0); }
  ~TSha256() { gcry_md_close(FMd); }
  void Add(const uint8_t* p, size_t n) { gcry_md_write(FMd, p, n); }
  // Reading the digest finalizes it, so Add must not be called afterwards. The bytes belong to the
  // handle and are turned into text before it is closed.
  std::string Hex() {
    const unsigned char* d = gcry_md_read(FMd, GCRY_MD_SHA256);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) {
      // High half first, so the byte 0xA7 becomes "a7"; 32 bytes give the 64 lowercase digits that
      // IsHashText demands.
      s += hex[d[i] >> 4];
      s += hex[d[i] & 15];
    }
    return s;
  }

 private:
  gcry_md_hd_t FMd;
};

}  // namespace

int main(int argc, char** argv) {
  std::string launcher, stage, version, outPath;
  int level = 19;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--launcher") launcher = argv[i + 1];
    else if (a == "--stage") stage = argv[i + 1];
    else if (a == "--version") version = argv[i + 1];
    else if (a == "--out") outPath = argv[i + 1];
    else if (a == "--level") level = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "qv-runtime-pack: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  // The version may stay empty, which ReadHeader accepts. Wrong usage exits with 2, a failure
  // while packing with 1.
  if (launcher.empty() || stage.empty() || outPath.empty()) {
    std::fprintf(stderr,
                 "usage: qv-runtime-pack --launcher FILE --stage DIR --version TEXT --out FILE "
                 "[--level N]\n");
    return 2;
  }
  // libgcrypt wants this call before any other use of it, so it comes ahead of the first TSha256.
  gcry_check_version(nullptr);
  try {
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(stage); it != fs::end(it); ++it)
      paths.push_back(fs::relative(it->path(), stage));
    // Directory order depends on the file system. Sorting removes that and also puts each folder
    // before its contents, as "lib" sorts before "lib/a".
    std::sort(paths.begin(), paths.end());

    // Everything is written under this name and renamed at the end, so outPath never shows a
    // half-written file.
    const std::string tmp = outPath + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp);
    {
      std::ifstream in(launcher, std::ios::binary);
      std::vector<char> l((std::istreambuf_iterator<char>(in)), {});
      if (l.empty()) throw std::runtime_error("cannot read " + launcher);
      std::fwrite(l.data(), 1, l.size(), f);
    }
    // The sizes and the hash are known only after compression, so a blank header holds the place
    // and is overwritten later. The launcher must end where its ELF image ends, because ReadHeader
    // looks for the header exactly there.
    const long headerAt = std::ftell(f);
    uint8_t blank[kHeaderSize] = {};
    std::fwrite(blank, 1, kHeaderSize, f);

    TSha256 sha;
    TArchiveWriter archive(
        [&](const uint8_t* p, size_t n) {
          // File and hash receive the same bytes in the same order, so the hash covers the
          // compressed archive without launcher or header.
          if (std::fwrite(p, 1, n, f) != n) throw std::runtime_error("cannot write " + tmp);
          sha.Add(p, n);
        },
        level, 2);
    for (const auto& rel : paths) {
      const fs::path full = fs::path(stage) / rel;
      const std::string p = rel.generic_string();
      // Does not follow links, so a symbolic link in the stage ends in the error below instead of
      // being packed as its target.
      fs::file_status st = fs::symlink_status(full);
      if (fs::is_directory(st)) {
        archive.AddFolder(p);
      } else if (fs::is_regular_file(st)) {
        // Only the owner's execute bit counts: a staged 0700 is packed as 0755 and 0600 as 0644.
        const bool exec = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
        std::ifstream in(full, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + full.string());
        archive.AddFile(p, exec, fs::file_size(full), [&](uint8_t* buf, size_t max) {
          in.read(reinterpret_cast<char*>(buf), std::streamsize(max));
          // At the end of the file gcount is 0, which is how the writer learns that no more bytes
          // follow.
          return size_t(std::max<std::streamsize>(0, in.gcount()));
        });
      } else {
        throw std::runtime_error("neither a folder nor a regular file: " + p);
      }
    }
    // Must come before the totals and the hash are taken, since ending the frame still sends bytes
    // through the output function.
    archive.Finish();
    THeader h;
    h.Entries = archive.Entries();
    h.UnpackedSize = archive.UnpackedSize();
    h.BlobSize = archive.BlobSize();
    h.Hash = sha.Hex();
    h.Version = version;
    uint8_t hb[kHeaderSize];
    EncodeHeader(h, hb);
    std::fseek(f, headerAt, SEEK_SET);
    std::fwrite(hb, 1, kHeaderSize, f);
    // Buffered data may fail only when flushed, and ferror also reports failures of the earlier
    // writes whose results were not looked at.
    if (std::fflush(f) != 0 || std::ferror(f) || std::fclose(f) != 0)
      throw std::runtime_error("cannot write " + tmp);
    // Set before the rename, so the file is already executable when it appears under its final
    // name.
    chmod(tmp.c_str(), 0755);
    fs::rename(tmp, outPath);
    std::printf("%s: %u entries, %.1f MB unpacked, %.1f MB compressed, runtime %s\n",
                outPath.c_str(), h.Entries, double(h.UnpackedSize) / 1e6,
                double(h.BlobSize) / 1e6, h.Hash.substr(0, 16).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qv-runtime-pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
