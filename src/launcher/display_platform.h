// Which Qt platform a portable show's player starts on. The runtime bundles the xcb and
// Wayland platforms only, and Qt aborts when told to use one it does not have, so the
// host's QT_QPA_PLATFORM is kept only when it names bundled platforms. Otherwise a
// Wayland session gets the native Wayland platform (sharp at any output scale) with xcb
// (through Xwayland) as Qt's fallback when the Wayland platform cannot start; any other
// session gets xcb. Plain C++, for the static launcher.
#pragma once

#include <string>

namespace qv {

// hostPlatform: the host's QT_QPA_PLATFORM (empty when unset); waylandDisplay: the
// host's WAYLAND_DISPLAY; sessionType: XDG_SESSION_TYPE.
std::string ChooseDisplayPlatform(const std::string& hostPlatform,
                                  const std::string& waylandDisplay,
                                  const std::string& sessionType);

}  // namespace qv
