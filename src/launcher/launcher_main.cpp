// The launcher at the front of every portable show. It finds the runtime right after its
// own ELF image, unpacks it once into a per-user cache folder named by the runtime's
// content hash, and executes the player from there, telling it which file holds the
// package. Later starts only check the cache and execute.
//
// Cache rules:
//  - candidates in order: $XDG_CACHE_HOME/quorvex (or ~/.cache/quorvex),
//    $XDG_RUNTIME_DIR/quorvex, then a private temporary folder removed when the player
//    ends; a candidate is skipped when it is not writable, is mounted read-only or
//    noexec, is not owned by the user or can be written by others;
//  - unpacking goes into a temporary folder beside the cache entry that is renamed into
//    place only when complete and checked, so a cache entry is never used half-written;
//  - a cache entry whose check fails (a file missing or of the wrong size) is replaced.
// Statically linked: it runs before anything of the bundle can be loaded.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/display_platform.h"
#include "launcher/runtime_format.h"

extern char** environ;

namespace {

using qv::runtime::THeader;

const char* kManifest = ".quorvex-manifest";

void Say(const std::string& text) { std::fprintf(stderr, "quorvex: %s\n", text.c_str()); }

bool Verbose() {
  const char* v = std::getenv("QUORVEX_LAUNCHER_DEBUG");
  return v && *v;
}
void Debug(const std::string& text) {
  if (Verbose()) std::fprintf(stderr, "quorvex launcher: %s\n", text.c_str());
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Removes a folder tree (never following symbolic links).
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

// A folder the cache may live in: ours, a real folder, not writable by others, writable
// by us, and on a file system that allows executing programs.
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

// Makes base (mode 0700) and, when missing, its parent; then checks it.
bool PrepareBase(const std::string& base, std::string& why) {
  std::string parent = base.substr(0, base.rfind('/'));
  if (!parent.empty()) mkdir(parent.c_str(), 0700);
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::string("cannot be made (") + std::strerror(errno) + ")";
    return false;
  }
  return UsableFolder(base, why);
}

// The check of an unpacked entry: its manifest lists every file with its size.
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
    if (n == 0 || line[n - 1] != '\n') break;
    line[n - 1] = 0;
    unsigned long long size = 0;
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

// Unpacks the archive into the new folder dir. Returns false with a reason.
// *damaged is set when the archive itself is at fault (no other folder will help).
bool Unpack(int fd, const THeader& h, const std::string& dir, std::string& why, bool* damaged) {
  std::string manifest;
  std::vector<std::string> folders{""};
  int out = -1;
  uint64_t written = 0, expected = 0;
  unsigned long files = 0;
  std::string writeError;
  qv::runtime::TArchiveSink sink;
  sink.OnEntry = [&](const qv::runtime::TEntry& e) {
    // Only into folders this unpacking made itself.
    std::string parent = e.Path.substr(0, e.Path.rfind('/') == std::string::npos ? 0 : e.Path.rfind('/'));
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
  if (out >= 0) close(out);
  if (!ok) {
    why = !writeError.empty() ? writeError : readError;
    if (writeError.empty() && damaged) *damaged = true;
    return false;
  }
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

// Removes what earlier interrupted starts left in base: temporary folders of processes
// that no longer run.
void RemoveStaleTemporaries(const std::string& base) {
  DIR* d = opendir(base.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (std::strncmp(n, ".tmp-", 5) != 0 && std::strncmp(n, ".old-", 5) != 0) continue;
    long pid = std::strtol(n + 5, nullptr, 10);
    if (pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
    stale.push_back(base + "/" + n);
  }
  closedir(d);
  for (const auto& s : stale) RemoveTree(s);
}

// Makes sure base/<name> holds a checked copy of the runtime; returns its path or "".
std::string EnsureEntry(int fd, const THeader& h, const std::string& base, std::string& why,
                        bool* damaged) {
  const std::string entry = base + "/" + h.Hash.substr(0, 32);
  if (CheckEntry(entry)) return entry;
  RemoveStaleTemporaries(base);
  std::string tmpl = base + "/.tmp-" + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  if (!mkdtemp(t.data())) {
    why = std::string("cannot make a folder (") + std::strerror(errno) + ")";
    return "";
  }
  const std::string tmp = t.data();
  Debug("unpacking into " + tmp);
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
  const int renameError = errno;
  RemoveTree(tmp);
  if (CheckEntry(entry)) return entry;
  why = std::string("cannot put the cache in place (") + std::strerror(renameError) + ")";
  return "";
}

// The variables the launcher changes, with the values the show was started with kept in
// QUORVEX_HOST_<NAME> and the names listed in QUORVEX_HOST_CHANGED, so the player hands
// the original environment to the programs it starts.
struct TEnvEdit {
  std::string Changed;
  void Set(const char* name, const std::string* value) {
    const char* old = std::getenv(name);
    if (!old && !value) return;
    if (old && value && *value == old) return;
    if (old) setenv((std::string("QUORVEX_HOST_") + name).c_str(), old, 1);
    Changed += (Changed.empty() ? "" : " ") + std::string(name);
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
};

void SetUpEnvironment(const std::string& root, const std::string& registry, const std::string& show) {
  TEnvEdit env;
  auto set = [&](const char* n, const std::string& v) { env.Set(n, &v); };
  auto clear = [&](const char* n) { env.Set(n, nullptr); };
  // The bundled libraries win over anything the host points at.
  clear("LD_LIBRARY_PATH");
  // The xcb and Wayland platforms are bundled; Qt aborts when told to use another.
  auto host = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  set("QT_QPA_PLATFORM", qv::ChooseDisplayPlatform(host("QT_QPA_PLATFORM"), host("WAYLAND_DISPLAY"),
                                                   host("XDG_SESSION_TYPE")));
  clear("QT_PLUGIN_PATH");
  clear("QT_QPA_PLATFORM_PLUGIN_PATH");
  clear("QT_QPA_PLATFORMTHEME");
  clear("QT_STYLE_OVERRIDE");
  set("GST_PLUGIN_SYSTEM_PATH_1_0", root + "/lib/gstreamer-1.0");
  clear("GST_PLUGIN_SYSTEM_PATH");
  clear("GST_PLUGIN_PATH_1_0");
  clear("GST_PLUGIN_PATH");
  set("GST_PLUGIN_SCANNER_1_0", root + "/libexec/gst-plugin-scanner");
  clear("GST_PLUGIN_SCANNER");
  set("GST_REGISTRY_1_0", registry);
  clear("GST_REGISTRY");
  set("MAGICK_CONFIGURE_PATH", root + "/etc/ImageMagick-6");
  set("MAGICK_CODER_MODULE_PATH", root + "/lib/ImageMagick/coders");
  set("MAGICK_CODER_FILTER_PATH", root + "/lib/ImageMagick/filters");
  clear("MAGICK_HOME");
  setenv("QUORVEX_HOST_CHANGED", env.Changed.c_str(), 1);
  setenv("QUORVEX_SHOW", show.c_str(), 1);
}

pid_t gChild = 0;
void Forward(int sig) {
  if (gChild > 0) kill(gChild, sig);
}

}  // namespace

int main(int argc, char** argv) {
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  char showBuf[4096];
  ssize_t n = readlink("/proc/self/exe", showBuf, sizeof showBuf - 1);
  if (fd < 0 || n <= 0) {
    Say("cannot read the show file (is /proc mounted?)");
    return 127;
  }
  showBuf[n] = 0;
  const std::string show = showBuf;
  struct stat st;
  fstat(fd, &st);
  THeader h;
  std::string why;
  if (!qv::runtime::ReadHeader(fd, uint64_t(st.st_size), h, &why)) {
    Say("this show is damaged: " + why);
    return 127;
  }

  std::vector<std::string> bases;
  std::string cacheHome = Env("XDG_CACHE_HOME");
  if (cacheHome.empty() || cacheHome[0] != '/') {
    std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') cacheHome = home + "/.cache";
    else cacheHome.clear();
  }
  if (!cacheHome.empty()) bases.push_back(cacheHome + "/quorvex");
  std::string runtimeDir = Env("XDG_RUNTIME_DIR");
  if (!runtimeDir.empty() && runtimeDir[0] == '/') bases.push_back(runtimeDir + "/quorvex");

  std::string root, registry;
  bool damaged = false;
  auto damagedExit = [&](const std::string& reason) {
    Say("this show is damaged: " + reason);
    return 127;
  };
  for (const auto& base : bases) {
    std::string reason;
    if (!PrepareBase(base, reason)) {
      Debug(base + ": " + reason);
      continue;
    }
    root = EnsureEntry(fd, h, base, reason, &damaged);
    if (damaged) return damagedExit(reason);
    if (!root.empty()) {
      registry = root + ".gst-registry.bin";
      break;
    }
    Debug(base + ": " + reason);
  }

  std::string privateTemp;
  if (root.empty()) {
    // A private folder, removed when the player ends.
    std::vector<std::string> temps;
    std::string tmpdir = Env("TMPDIR");
    if (!tmpdir.empty() && tmpdir[0] == '/') temps.push_back(tmpdir);
    temps.push_back("/tmp");
    temps.push_back("/var/tmp");
    if (!runtimeDir.empty() && runtimeDir[0] == '/') temps.push_back(runtimeDir);
    for (const auto& t : temps) {
      std::string tmpl = t + "/quorvex-XXXXXX";
      std::vector<char> b(tmpl.begin(), tmpl.end());
      b.push_back(0);
      if (!mkdtemp(b.data())) continue;
      std::string dir = b.data(), reason;
      if (!UsableFolder(dir, reason)) {
        Debug(dir + ": " + reason);
        RemoveTree(dir);
        continue;
      }
      std::string entry = dir + "/runtime";
      if (mkdir(entry.c_str(), 0700) == 0 && Unpack(fd, h, entry, reason, &damaged)) {
        privateTemp = dir;
        root = entry;
        registry = dir + "/gst-registry.bin";
        break;
      }
      Debug(dir + ": " + reason);
      RemoveTree(dir);
      if (damaged) return damagedExit(reason);
    }
  }
  if (root.empty()) {
    Say("no folder to unpack the show's runtime into: ~/.cache, $XDG_RUNTIME_DIR and the "
        "temporary folders are full, read-only, mounted noexec or not yours");
    return 127;
  }
  close(fd);
  Debug("runtime " + root);

  SetUpEnvironment(root, registry, show);
  const std::string player = root + "/bin/quorvex";
  std::vector<char*> args;
  args.push_back(const_cast<char*>(player.c_str()));
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  if (privateTemp.empty()) {
    execv(player.c_str(), args.data());
    Say("cannot start the player: " + std::string(std::strerror(errno)));
    return 127;
  }
  // The private folder outlives the player only as long as this process waits for it.
  pid_t child = fork();
  if (child == 0) {
    execv(player.c_str(), args.data());
    Say("cannot start the player: " + std::string(std::strerror(errno)));
    _exit(127);
  }
  int status = 127 << 8;
  if (child > 0) {
    gChild = child;
    struct sigaction sa {};
    sa.sa_handler = Forward;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(s, &sa, nullptr);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  RemoveTree(privateTemp);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
