/*
 * Finds or makes an unpacked copy of the runtime and tells the launcher where it is. PlaceRuntime
 * tries the per-user cache folders first, where EnsureEntry reuses a copy that passes CheckEntry
 * or unpacks a new one under a temporary name and renames it into place. If no cache folder works,
 * it unpacks into a private temporary folder that the caller must remove. The manifest ties the
 * steps together: Unpack writes it last, and CheckEntry accepts a folder by it. A damaged archive
 * ends the search, while a folder that fails just leads to the next.
 */
#include "launcher/runtime_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::launcher {

using runtime::THeader;

namespace {

const char* kManifest = ".quorvex-manifest";

// An absolute path from a variable, or "" (unset, empty or relative values are not
// used: they would name a folder relative to wherever the show was started).
std::string AbsoluteVariable(const TEnvironment& env, const char* name) {
  std::string v = env(name);
  return !v.empty() && v[0] == '/' ? v : std::string();
}

}  // namespace

// The order is the order of preference. An unset or relative XDG_CACHE_HOME falls back on HOME, so
// /home/u gives /home/u/.cache/quorvex; with neither, the runtime folder may be the sole
// candidate, or the list may be empty.
std::vector<std::string> CacheFolders(const TEnvironment& env) {
  std::vector<std::string> bases;
  std::string cacheHome = AbsoluteVariable(env, "XDG_CACHE_HOME");
  if (cacheHome.empty()) {
    const std::string home = AbsoluteVariable(env, "HOME");
    if (!home.empty()) cacheHome = home + "/.cache";
  }
  if (!cacheHome.empty()) bases.push_back(cacheHome + "/quorvex");
  const std::string runtimeDir = AbsoluteVariable(env, "XDG_RUNTIME_DIR");
  if (!runtimeDir.empty()) bases.push_back(runtimeDir + "/quorvex");
  return bases;
}

std::vector<std::string> TemporaryParents(const TEnvironment& env) {
  std::vector<std::string> temps;
  const std::string tmpdir = AbsoluteVariable(env, "TMPDIR");
  if (!tmpdir.empty()) temps.push_back(tmpdir);
  temps.push_back("/tmp");
  temps.push_back("/var/tmp");
  const std::string runtimeDir = AbsoluteVariable(env, "XDG_RUNTIME_DIR");
  if (!runtimeDir.empty()) temps.push_back(runtimeDir);
  return temps;
}

// Uses lstat, so a symbolic link is unlinked itself and what it points to stays. Failures are not
// reported: whatever cannot be removed is left behind.
void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        RemoveTree(path + "/" + e->d_name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

bool UsableFolder(const std::string& path, std::string& why) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    why = "missing";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    why = "owned by someone else";
    return false;
  }
  // 022 covers the write bits of group and others: mode 0755 passes, 0775 does not.
  if (st.st_mode & 022) {
    why = "writable by others";
    return false;
  }
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) {
    why = "cannot be examined";
    return false;
  }
  if (vfs.f_flag & ST_RDONLY) {
    why = "read-only";
    return false;
  }
  if (vfs.f_flag & ST_NOEXEC) {
    why = "mounted noexec";
    return false;
  }
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    why = "not writable";
    return false;
  }
  return true;
}

bool PrepareBase(const std::string& base, std::string& why) {
  std::string parent = base.substr(0, base.rfind('/'));
  // Makes one missing level above base, such as ~/.cache. Its result is not needed: if the parent
  // is still missing, the mkdir of base fails and gives the reason.
  if (!parent.empty()) mkdir(parent.c_str(), 0700);
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::string("cannot be made (") + std::strerror(errno) + ")";
    return false;
  }
  return UsableFolder(base, why);
}

// Compares an unpacked folder with its manifest, whose lines are "size path" and which closes with
// "end count". Each listed file must be a regular file of that size; contents are not read. Any
// early way out of the loop leaves ok false, so a manifest without its end line fails.
bool CheckEntry(const std::string& root) {
  std::string man = root + "/" + kManifest;
  std::FILE* f = std::fopen(man.c_str(), "re");
  if (!f) return false;
  int dirfd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dirfd < 0) {
    std::fclose(f);
    return false;
  }
  bool ok = false;
  char line[qv::runtime::kMaxPathLength + 64];
  unsigned long files = 0;
  while (std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    // A line without its newline was cut short or is longer than the buffer, so the entry is
    // refused.
    if (n == 0 || line[n - 1] != '\n') break;
    line[n - 1] = 0;
    unsigned long long size = 0;
    // Splits at the first space, so a path may hold spaces itself.
    char* sp = std::strchr(line, ' ');
    if (!sp) break;
    *sp = 0;
    if (!std::strcmp(line, "end")) {
      ok = std::strtoul(sp + 1, nullptr, 10) == files;
      break;
    }
    size = std::strtoull(line, nullptr, 10);
    struct stat st;
    if (fstatat(dirfd, sp + 1, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t(st.st_size) != size)
      break;
    ++files;
  }
  std::fclose(f);
  close(dirfd);
  return ok;
}

// Writes the archive into dir, which must exist, through three callbacks that share out, written
// and expected for the file in progress. On failure the partial tree stays, and the caller removes
// it.
bool Unpack(int fd, const THeader& h, const std::string& dir, std::string& why, bool* damaged) {
  std::string manifest;
  // The empty name stands for dir itself, the parent of top-level entries.
  std::vector<std::string> folders{""};
  int out = -1;
  uint64_t written = 0, expected = 0;
  unsigned long files = 0;
  std::string writeError;
  qv::runtime::TArchiveSink sink;
  sink.OnEntry = [&](const qv::runtime::TEntry& e) {
    // Only into folders this unpacking made itself.
    std::string parent = e.Path.substr(0, e.Path.rfind('/') == std::string::npos ? 0 : e.Path.rfind('/'));
    // The parent of "lib/a.so" is "lib", which must already be listed, so a folder's entry has to
    // come before its contents.
    bool known = false;
    for (const auto& d : folders)
      if (d == parent) known = true;
    if (!known) {
      writeError = "the runtime archive has an entry outside its folders";
      return false;
    }
    std::string full = dir + "/" + e.Path;
    if (e.Type == 'd') {
      if (mkdir(full.c_str(), 0700) != 0) {
        writeError = std::string("cannot make a folder (") + std::strerror(errno) + ")";
        return false;
      }
      folders.push_back(e.Path);
      return true;
    }
    // O_EXCL makes a path that appears twice fail. The mask keeps the owner's bits alone: 0755
    // becomes 0700 and 0644 becomes 0600.
    out = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, e.Mode & 0700);
    if (out < 0) {
      writeError = std::string("cannot write (") + std::strerror(errno) + ")";
      return false;
    }
    written = 0;
    expected = e.Size;
    manifest += std::to_string(e.Size) + " " + e.Path + "\n";
    ++files;
    return true;
  };
  sink.OnData = [&](const uint8_t* p, size_t n) {
    while (n > 0) {
      ssize_t r = write(out, p, n);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        // A write that returns 0 sets no errno, so it is reported as a full disk.
        writeError = std::string("cannot write (") + std::strerror(r < 0 ? errno : ENOSPC) + ")";
        return false;
      }
      p += r;
      n -= size_t(r);
      written += uint64_t(r);
    }
    return true;
  };
  sink.OnFileEnd = [&]() {
    int r = close(out);
    out = -1;
    if (r != 0 || written != expected) {
      writeError = "cannot write (the disk may be full)";
      return false;
    }
    return true;
  };
  std::string readError;
  bool ok = qv::runtime::ReadArchive(fd, h, sink, &readError);
  // Still open when reading stopped in the middle of a file.
  if (out >= 0) close(out);
  if (!ok) {
    why = !writeError.empty() ? writeError : readError;
    // Without a writeError the callbacks refused nothing, so the failure came from reading the
    // archive.
    if (writeError.empty() && damaged) *damaged = true;
    return false;
  }
  // Written after all the files, so an unpacking that was interrupted leaves no complete manifest
  // and fails CheckEntry.
  manifest += "end " + std::to_string(files) + "\n";
  std::string man = dir + "/" + kManifest;
  int mf = open(man.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mf < 0 || write(mf, manifest.data(), manifest.size()) != ssize_t(manifest.size()) ||
      close(mf) != 0) {
    why = "cannot write the cache manifest (the disk may be full)";
    return false;
  }
  if (!CheckEntry(dir)) {
    why = "the unpacked runtime does not pass its check";
    return false;
  }
  return true;
}

namespace {

// Removes what earlier interrupted starts left in base: temporary folders of processes
// that no longer run.
void RemoveStaleTemporaries(const std::string& base) {
  DIR* d = opendir(base.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (std::strncmp(n, ".tmp-", 5) != 0 && std::strncmp(n, ".old-", 5) != 0) continue;
    // The number ends at the next dash: ".tmp-1234-Ab12Cd" gives 1234. A name without a number
    // gives 0 and counts as stale.
    long pid = std::strtol(n + 5, nullptr, 10);
    // Signal 0 sends nothing and just tests for the process; EPERM means that it exists but
    // belongs to another user.
    if (pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    stale.push_back(base + "/" + n);
  }
  closedir(d);
  for (const auto& s : stale) RemoveTree(s);
}

}  // namespace

// Returns the folder of a checked copy in base, or an empty string with the reason in why.
std::string EnsureEntry(int fd, const THeader& h, const std::string& base, std::string& why,
                        bool* damaged, const TLog& debug) {
  const std::string entry = base + "/" + h.Hash.substr(0, 32);
  if (CheckEntry(entry)) return entry;
  RemoveStaleTemporaries(base);
  // The process number lets RemoveStaleTemporaries tell a running start's folder from an abandoned
  // one. Being inside base keeps the later rename within one folder.
  std::string tmpl = base + "/.tmp-" + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  if (!mkdtemp(t.data())) {
    why = std::string("cannot make a folder (") + std::strerror(errno) + ")";
    return "";
  }
  const std::string tmp = t.data();
  if (debug) debug("unpacking into " + tmp);
  if (!Unpack(fd, h, tmp, why, damaged)) {
    RemoveTree(tmp);
    return "";
  }
  chmod(tmp.c_str(), 0700);
  // Renaming onto an existing (non-empty) entry fails: another start may have put its
  // copy in place meanwhile, which is then used; only an entry seen failing its check is
  // moved aside (and removed) for ours.
  if (rename(tmp.c_str(), entry.c_str()) == 0) return entry;
  if (CheckEntry(entry)) {
    RemoveTree(tmp);
    return entry;
  }
  std::string aside = base + "/.old-" + std::to_string(getpid()) + "-" + h.Hash.substr(0, 8);
  if (rename(entry.c_str(), aside.c_str()) == 0) RemoveTree(aside);
  if (rename(tmp.c_str(), entry.c_str()) == 0) return entry;
  // Kept now, because RemoveTree may change errno.
  const int renameError = errno;
  RemoveTree(tmp);
  // Another start may have put its copy in place between the two renames.
  if (CheckEntry(entry)) return entry;
  why = std::string("cannot put the cache in place (") + std::strerror(renameError) + ")";
  return "";
}

TPlace PlaceRuntime(int fd, const THeader& h, const TEnvironment& env, const TLog& debug) {
  TPlace place;
  auto log = [&](const std::string& text) {
    if (debug) debug(text);
  };
  auto damagedBy = [&](const std::string& reason) {
    // Starts from an empty place, so the caller sees no half-filled paths beside Damaged.
    place = TPlace();
    place.Damaged = true;
    place.Why = reason;
    return place;
  };
  bool damaged = false;
  for (const auto& base : CacheFolders(env)) {
    std::string reason;
    if (!PrepareBase(base, reason)) {
      log(base + ": " + reason);
      continue;
    }
    place.Root = EnsureEntry(fd, h, base, reason, &damaged, debug);
    // Other folders would get the same archive, so damage ends the search.
    if (damaged) return damagedBy(reason);
    if (!place.Root.empty()) {
      // Lies beside the entry, not in it, so removing or replacing the entry leaves it alone.
      place.Registry = place.Root + ".gst-registry.bin";
      return place;
    }
    log(base + ": " + reason);
  }
  // A private folder, removed when the player ends.
  for (const auto& t : TemporaryParents(env)) {
    std::string tmpl = t + "/quorvex-XXXXXX";
    std::vector<char> b(tmpl.begin(), tmpl.end());
    b.push_back(0);
    if (!mkdtemp(b.data())) continue;
    std::string dir = b.data(), reason;
    if (!UsableFolder(dir, reason)) {
      log(dir + ": " + reason);
      RemoveTree(dir);
      continue;
    }
    // The runtime gets a subfolder so that the registry can lie next to it, and removing
    // PrivateTemp takes both.
    const std::string entry = dir + "/runtime";
    if (mkdir(entry.c_str(), 0700) == 0 && Unpack(fd, h, entry, reason, &damaged)) {
      place.PrivateTemp = dir;
      place.Root = entry;
      place.Registry = dir + "/gst-registry.bin";
      return place;
    }
    log(dir + ": " + reason);
    RemoveTree(dir);
    if (damaged) return damagedBy(reason);
  }
  // An empty Root without Damaged tells the caller that no folder would do.
  return TPlace();
}

}  // namespace qv::launcher
