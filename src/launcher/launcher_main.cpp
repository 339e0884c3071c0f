// The launcher at the front of every portable show. It finds the runtime right after its
// own ELF image, unpacks it once into a per-user cache folder named by the runtime's
// content hash, and executes the player from there, telling it which file holds the
// package. Later starts only check the cache and execute. Where the runtime goes and
// when a copy already there is used: launcher/runtime_cache.h.
// Statically linked: it runs before anything of the bundle can be loaded.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/display_platform.h"
#include "launcher/environment_names.h"
#include "launcher/runtime_cache.h"
#include "launcher/runtime_format.h"

extern char** environ;

namespace {

using qv::runtime::THeader;

void Say(const std::string& text) { std::fprintf(stderr, "quorvex: %s\n", text.c_str()); }

bool Verbose() {
  const char* v = std::getenv(qv::launcher::kLauncherDebug);
  return v && *v;
}
void Debug(const std::string& text) {
  if (Verbose()) std::fprintf(stderr, "quorvex launcher: %s\n", text.c_str());
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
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
    if (old) setenv((std::string(qv::launcher::kHostPrefix) + name).c_str(), old, 1);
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
  setenv(qv::launcher::kHostChanged, env.Changed.c_str(), 1);
  setenv(qv::launcher::kShowVariable, show.c_str(), 1);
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

  const qv::launcher::TPlace place = qv::launcher::PlaceRuntime(fd, h, Env, Debug);
  if (place.Damaged) {
    Say("this show is damaged: " + place.Why);
    return 127;
  }
  if (place.Root.empty()) {
    Say("no folder to unpack the show's runtime into: ~/.cache, $XDG_RUNTIME_DIR and the "
        "temporary folders are full, read-only, mounted noexec or not yours");
    return 127;
  }
  const std::string& root = place.Root;
  const std::string& privateTemp = place.PrivateTemp;
  close(fd);
  Debug("runtime " + root);

  SetUpEnvironment(root, place.Registry, show);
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
  qv::launcher::RemoveTree(privateTemp);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
