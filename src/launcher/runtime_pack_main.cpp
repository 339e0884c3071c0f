// qv-runtime-pack: writes the head of every portable show, the launcher followed by the
// runtime header and the zstd-compressed archive of a staged runtime folder.
//   qv-runtime-pack --launcher FILE --stage DIR --version TEXT --out FILE [--level N]
// Entries are written in sorted path order with fixed modes, so the same stage gives the
// same bytes (and the same content hash, which names the users' cache folders).
#include <gcrypt.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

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

class TCompressedOut {
 public:
  TCompressedOut(std::FILE* f, int level) : FFile(f) {
    FCtx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(FCtx, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(FCtx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(FCtx, ZSTD_c_nbWorkers, 2);
    FBuf.resize(ZSTD_CStreamOutSize());
    gcry_md_open(&FMd, GCRY_MD_SHA256, 0);
  }
  ~TCompressedOut() {
    ZSTD_freeCCtx(FCtx);
    gcry_md_close(FMd);
  }
  void Write(const void* p, size_t n) { Push(p, n, ZSTD_e_continue); }
  void Finish() { Push(nullptr, 0, ZSTD_e_end); }
  uint64_t Bytes() const { return FBytes; }
  std::string Hash() {
    const unsigned char* d = gcry_md_read(FMd, GCRY_MD_SHA256);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) {
      s += hex[d[i] >> 4];
      s += hex[d[i] & 15];
    }
    return s;
  }

 private:
  void Push(const void* p, size_t n, ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{p, n, 0};
    for (;;) {
      ZSTD_outBuffer out{FBuf.data(), FBuf.size(), 0};
      size_t left = ZSTD_compressStream2(FCtx, &out, &in, mode);
      if (ZSTD_isError(left)) throw std::runtime_error(ZSTD_getErrorName(left));
      if (out.pos) {
        if (std::fwrite(FBuf.data(), 1, out.pos, FFile) != out.pos)
          throw std::runtime_error("write failed");
        gcry_md_write(FMd, FBuf.data(), out.pos);
        FBytes += out.pos;
      }
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) break;
    }
  }
  std::FILE* FFile;
  ZSTD_CCtx* FCtx;
  gcry_md_hd_t FMd;
  std::vector<char> FBuf;
  uint64_t FBytes = 0;
};

void PutLE(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char(uint8_t(v >> (8 * i)));
}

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
  if (launcher.empty() || stage.empty() || outPath.empty()) {
    std::fprintf(stderr,
                 "usage: qv-runtime-pack --launcher FILE --stage DIR --version TEXT --out FILE "
                 "[--level N]\n");
    return 2;
  }
  gcry_check_version(nullptr);
  try {
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(stage); it != fs::end(it); ++it)
      paths.push_back(fs::relative(it->path(), stage));
    std::sort(paths.begin(), paths.end());

    const std::string tmp = outPath + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + tmp);
    {
      std::ifstream in(launcher, std::ios::binary);
      std::vector<char> l((std::istreambuf_iterator<char>(in)), {});
      if (l.empty()) throw std::runtime_error("cannot read " + launcher);
      std::fwrite(l.data(), 1, l.size(), f);
    }
    const long headerAt = std::ftell(f);
    uint8_t blank[kHeaderSize] = {};
    std::fwrite(blank, 1, kHeaderSize, f);

    THeader h;
    TCompressedOut z(f, level);
    z.Write(kArchiveMagic, 8);
    std::vector<char> buf(1 << 20);
    for (const auto& rel : paths) {
      const fs::path full = fs::path(stage) / rel;
      const std::string p = rel.generic_string();
      if (!SafeRelativePath(p)) throw std::runtime_error("unusable path " + p);
      fs::file_status st = fs::symlink_status(full);
      std::string e;
      if (fs::is_directory(st)) {
        e += 'd';
        PutLE(e, 0755, 4);
      } else if (fs::is_regular_file(st)) {
        e += 'f';
        bool exec = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
        PutLE(e, exec ? 0755 : 0644, 4);
      } else {
        throw std::runtime_error("neither a folder nor a regular file: " + p);
      }
      PutLE(e, p.size(), 2);
      e += p;
      if (e[0] == 'f') {
        uint64_t size = fs::file_size(full);
        PutLE(e, size, 8);
        z.Write(e.data(), e.size());
        std::ifstream in(full, std::ios::binary);
        uint64_t done = 0;
        while (in) {
          in.read(buf.data(), std::streamsize(buf.size()));
          if (in.gcount() <= 0) break;
          z.Write(buf.data(), size_t(in.gcount()));
          done += uint64_t(in.gcount());
        }
        if (done != size) throw std::runtime_error("cannot read " + full.string());
        h.UnpackedSize += size;
      } else {
        z.Write(e.data(), e.size());
      }
      ++h.Entries;
    }
    const char end = 'E';
    z.Write(&end, 1);
    z.Finish();
    h.BlobSize = z.Bytes();
    h.Hash = z.Hash();
    h.Version = version;
    uint8_t hb[kHeaderSize];
    EncodeHeader(h, hb);
    std::fseek(f, headerAt, SEEK_SET);
    std::fwrite(hb, 1, kHeaderSize, f);
    if (std::fflush(f) != 0 || std::ferror(f) || std::fclose(f) != 0)
      throw std::runtime_error("cannot write " + tmp);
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
