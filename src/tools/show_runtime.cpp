/*
 * Reads the portable runtime that a show file carries: finds its header, checks its archive,
 * collects licence texts and recognises a portable head. FindRuntime yields the header that
 * VerifyRuntime and RuntimeLicences need, so it comes first. The functions that are given a file
 * open it afresh by path and share no state. Archive entries arrive through a sink, whose
 * callbacks pass what they learn to the enclosing function through captured locals.
 */
#include "tools/show_runtime.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace qv::pack {

namespace {

// Holds a read-only descriptor for one scope, so early returns and exceptions close it too. A
// failed open leaves Fd at -1, which the callers test and the destructor skips.
struct TFd {
  int Fd = -1;
  explicit TFd(const std::string& path) : Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Writes two lowercase digits per byte, high half first: 0xA7 becomes "a7". VerifyRuntime compares
// this text with h.Hash, so the letter case matters.
std::string Hex(const unsigned char* d, size_t n) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += hex[d[i] >> 4];
    s += hex[d[i] & 15];
  }
  return s;
}

bool IsLicenceFile(const std::string& path) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  if (path.rfind("share/doc/", 0) != 0) return false;
  std::string name = path.substr(path.rfind('/') + 1);
  return name == "copyright" || name == "SOURCE-OFFER.txt" || name == "configure.txt";
}

}  // namespace

std::optional<runtime::THeader> FindRuntime(const std::string& show, std::string* why) {
  if (why) why->clear();
  TFd f(show);
  struct stat st;
  if (f.Fd < 0 || fstat(f.Fd, &st) != 0) {
    if (why) *why = "cannot read " + show;
    return std::nullopt;
  }
  runtime::THeader h;
  std::string reason;
  if (runtime::ReadHeader(f.Fd, uint64_t(st.st_size), h, &reason)) return h;
  // A thin show has no runtime header at all; anything else is damage.
  if (why && reason != "no portable runtime" && reason != "not a program file") *why = reason;
  return std::nullopt;
}

std::vector<std::string> VerifyRuntime(const std::string& show, const runtime::THeader& h) {
  std::vector<std::string> problems;
  TFd f(show);
  if (f.Fd < 0) return {"runtime: cannot read " + show};
  gcry_md_hd_t md;
  gcry_md_open(&md, GCRY_MD_SHA256, 0);
  std::vector<uint8_t> buf(1 << 20);
  uint64_t at = h.BlobOffset(), left = h.BlobSize;
  // Hashes in pieces of at most 1 MiB, whatever the archive's size. A read error or an early end
  // of file leaves left above zero, which is reported in place of a hash mismatch.
  while (left > 0) {
    ssize_t r = pread(f.Fd, buf.data(), size_t(std::min<uint64_t>(buf.size(), left)), off_t(at));
    if (r <= 0) break;
    gcry_md_write(md, buf.data(), size_t(r));
    at += uint64_t(r);
    left -= uint64_t(r);
  }
  std::string digest = Hex(gcry_md_read(md, GCRY_MD_SHA256), 32);
  gcry_md_close(md);
  if (left > 0) problems.push_back("runtime: the archive cannot be read whole");
  else if (digest != h.Hash)
    problems.push_back("runtime: the archive does not match its SHA-256 (" + digest.substr(0, 16) +
                       " instead of " + h.Hash.substr(0, 16) + ")");
  std::string why;
  bool playerFound = false;
  runtime::TArchiveSink sink;
  sink.OnEntry = [&](const runtime::TEntry& e) {
    if (e.Type == 'f' && e.Path == "bin/quorvex") playerFound = true;
    return true;
  };
  // The entries are walked even after a hash problem, so one call can report both. A missing
  // player is reported only when the whole walk succeeded.
  if (!runtime::ReadArchive(f.Fd, h, sink, &why)) problems.push_back("runtime: " + why);
  else if (!playerFound) problems.push_back("runtime: the archive holds no player");
  return problems;
}

std::vector<std::pair<std::string, std::string>> RuntimeLicences(const std::string& show,
                                                                 const runtime::THeader& h) {
  std::vector<std::pair<std::string, std::string>> out;
  TFd f(show);
  if (f.Fd < 0) throw std::runtime_error("cannot read " + show);
  bool keep = false;
  runtime::TArchiveSink sink;
  sink.OnEntry = [&](const runtime::TEntry& e) {
    // Decides for the data that follows this entry. Licence files of 16 MiB or more are left out,
    // which bounds the memory each text can take.
    keep = e.Type == 'f' && IsLicenceFile(e.Path) && e.Size < (16u << 20);
    if (keep) out.emplace_back(e.Path, std::string());
    return true;
  };
  sink.OnData = [&](const uint8_t* p, size_t n) {
    // Relies on OnEntry having just added the pair that this data belongs to; a file's text may
    // come in several pieces.
    if (keep) out.back().second.append(reinterpret_cast<const char*>(p), n);
    return true;
  };
  std::string why;
  if (!runtime::ReadArchive(f.Fd, h, sink, &why)) throw std::runtime_error("runtime: " + why);
  return out;
}

std::string DefaultPortableHead() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "quorvex-portable";
  std::filesystem::path beside = self.parent_path() / "quorvex-portable";
  // For a builder at /usr/bin/quorvex-pack this gives /usr/lib/quorvex/quorvex-portable.
  std::filesystem::path installed = self.parent_path().parent_path() / "lib/quorvex/quorvex-portable";
  // The file beside the builder wins when both exist. It is also the answer when neither does, so
  // the returned path may not exist.
  if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
    return installed.string();
  return beside.string();
}

bool IsPortableHead(const std::string& file, std::string* why) {
  TFd f(file);
  struct stat st;
  if (f.Fd < 0 || fstat(f.Fd, &st) != 0) {
    if (why) *why = "cannot read " + file;
    return false;
  }
  runtime::THeader h;
  if (!runtime::ReadHeader(f.Fd, uint64_t(st.st_size), h, why)) return false;
  // The runtime must end exactly at the end of the file; a single byte after it makes the answer
  // false.
  if (h.End() != uint64_t(st.st_size)) {
    if (why) *why = file + " has more than a launcher and its runtime";
    return false;
  }
  return true;
}

}  // namespace qv::pack
