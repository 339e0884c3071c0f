/*
 * Separates what the launcher passed in from the environment that the player and its child
 * programs see. TakeLauncherEnvironment copies environ first, takes the show file from the copy
 * and lets HostEnvironmentOf rebuild the earlier variables, then unsets the names it collected.
 * CheckShowFile works on a path alone and touches no environment.
 */
#include "app/launcher_environment.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "launcher/environment_names.h"

extern char** environ;

namespace qv {

namespace {

const std::string kPrefix = launcher::kOwnPrefix;
const std::string kHostPrefix = launcher::kHostPrefix;

}  // namespace

std::vector<std::string> HostEnvironmentOf(const std::vector<std::string>& env) {
  std::map<std::string, std::string> vars;
  for (const auto& e : env) {
    size_t eq = e.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // emplace keeps the first value when a name occurs twice.
    vars.emplace(e.substr(0, eq), e.substr(eq + 1));
  }
  std::vector<std::string> changed;
  if (auto it = vars.find(launcher::kHostChanged); it != vars.end()) {
    std::istringstream in(it->second);
    for (std::string name; in >> name;) changed.push_back(name);
  }
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : vars)
    if (name.rfind(kPrefix, 0) != 0) out[name] = value;
  // With PATH listed and QUORVEX_HOST_PATH=/bin saved, PATH becomes /bin; with nothing saved, PATH
  // is erased. A saved empty value counts as saved and gives "PATH=".
  for (const auto& name : changed) {
    if (name.rfind(kPrefix, 0) == 0) continue;
    auto host = vars.find(kHostPrefix + name);
    if (host != vars.end())
      out[name] = host->second;
    else
      out.erase(name);
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : out) result.push_back(name + "=" + value);
  return result;
}

TLauncherEnvironment TakeLauncherEnvironment() {
  TLauncherEnvironment r;
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  bool fromLauncher = false;
  std::vector<std::string> ours;
  for (const auto& e : env) {
    size_t eq = e.find('=');
    std::string name = e.substr(0, eq);
    if (name.rfind(kPrefix, 0) != 0) continue;
    ours.push_back(name);
    if (name == launcher::kShowVariable) r.ShowFile = e.substr(eq + 1);
    if (name == launcher::kHostChanged) fromLauncher = true;
  }
  if (fromLauncher) r.HostEnvironment = HostEnvironmentOf(env);
  // Unsetting waits until the loop over environ is done, because unsetenv may shift that array.
  // kLauncherDebug stays set here, yet HostEnvironmentOf leaves it out.
  for (const auto& name : ours)
    if (name != launcher::kLauncherDebug) unsetenv(name.c_str());
  return r;
}

std::optional<std::string> CheckShowFile(const std::string& path, std::string* why) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file passes.
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    if (why) *why = "the show file " + path + " does not exist";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why) *why = "the show file " + path + " is not a regular file";
    return std::nullopt;
  }
  if (access(path.c_str(), R_OK) != 0) {
    if (why) *why = "the show file " + path + " cannot be read";
    return std::nullopt;
  }
  return path;
}

}  // namespace qv
