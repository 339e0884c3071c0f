// Where the launcher puts the portable runtime, and when it uses a copy already there.
// Plain C++ over libc (the launcher is linked statically with libc and libzstd only).
//
//  - Cache folders in order: $XDG_CACHE_HOME/quorvex (or $HOME/.cache/quorvex),
//    $XDG_RUNTIME_DIR/quorvex; then a private temporary folder removed when the player
//    ends, under $TMPDIR, /tmp, /var/tmp or $XDG_RUNTIME_DIR. A folder is skipped when it
//    is not writable, is mounted read-only or noexec, is not owned by the user or can be
//    written by others. Variables that are unset, empty or relative are passed over.
//  - A cache entry is the folder named by the first 32 digits of the runtime's hash. It
//    is used when its manifest check passes (every file there, of its size); otherwise
//    it is replaced.
//  - Unpacking goes into a temporary folder beside the entry (".tmp-PID-…") that is
//    renamed into place only when complete and checked, so an entry is never used
//    half-written; what interrupted starts left behind (".tmp-"/".old-" of processes no
//    longer running) is removed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launcher/runtime_format.h"

namespace qv::launcher {

// The value of an environment variable, "" when unset.
using TEnvironment = std::function<std::string(const char* name)>;
// Where the steps say why a folder was passed over (the launcher's debug output).
using TLog = std::function<void(const std::string& text)>;

// The cache folders to try, in order.
std::vector<std::string> CacheFolders(const TEnvironment& env);
// The folders a private temporary folder may be made in, in order.
std::vector<std::string> TemporaryParents(const TEnvironment& env);

// A folder the cache may live in: ours, a real folder (not a link), not writable by
// others, writable by us, on a file system that is writable and allows executing
// programs. Otherwise false with the reason.
bool UsableFolder(const std::string& path, std::string& why);
// Makes base (mode 0700) and, when missing, its parent; then UsableFolder.
bool PrepareBase(const std::string& base, std::string& why);

// The check of an unpacked entry: its manifest lists every file with its size, and
// ends with the count of files.
bool CheckEntry(const std::string& root);
// Unpacks the runtime archive into the new, empty folder dir and writes its manifest.
// Returns false with a reason; *damaged is set when the archive itself is at fault (no
// other folder will help).
bool Unpack(int fd, const runtime::THeader& h, const std::string& dir, std::string& why,
            bool* damaged);
// Makes sure base holds a checked copy of the runtime (reused when there, unpacked or
// replaced otherwise); returns its path, or "" with the reason. debug hears when it
// unpacks.
std::string EnsureEntry(int fd, const runtime::THeader& h, const std::string& base,
                        std::string& why, bool* damaged, const TLog& debug = {});
// Removes a folder tree, never following symbolic links.
void RemoveTree(const std::string& path);

// Where the runtime was put.
struct TPlace {
  std::string Root;         // the unpacked runtime; "" when no folder served
  std::string Registry;     // the GStreamer registry file beside it
  std::string PrivateTemp;  // the private folder to remove when the player ends, or ""
  bool Damaged = false;     // the archive is at fault (Why says how)
  std::string Why;
};
// The whole rule: the first cache folder that serves, else a private temporary folder.
TPlace PlaceRuntime(int fd, const runtime::THeader& h, const TEnvironment& env,
                    const TLog& debug);

}  // namespace qv::launcher
