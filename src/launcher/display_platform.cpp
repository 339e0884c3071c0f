/*
 * Tests the host's platform list entry by entry, ignoring options after a colon, and falls back on
 * the signs of a Wayland session when the list is refused.
 */
#include "launcher/display_platform.h"

#include <sstream>

namespace qv {

namespace {

// Every entry of a Qt platform list ("wayland;xcb", "xcb:option=1") is bundled.
bool OnlyBundled(const std::string& list) {
  std::stringstream entries(list);
  std::string entry;
  bool any = false;
  while (std::getline(entries, entry, ';')) {
    const std::string name = entry.substr(0, entry.find(':'));
    if (name != "xcb" && name != "wayland" && name != "wayland-egl") return false;
    any = true;
  }
  // An empty list has no entries and is refused, so an unset variable leads to the session's
  // choice.
  return any;
}

}  // namespace

std::string ChooseDisplayPlatform(const std::string& hostPlatform,
                                  const std::string& waylandDisplay,
                                  const std::string& sessionType) {
  if (OnlyBundled(hostPlatform)) return hostPlatform;
  if (!waylandDisplay.empty() || sessionType == "wayland") return "wayland;xcb";
  return "xcb";
}

}  // namespace qv
