// The platform a portable show's player starts on, for the sessions a show meets.
#include "launcher/display_platform.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DisplayPlatformTest, BundledChoicesForEverySession) {
  struct TCase {
    const char* Host;
    const char* WaylandDisplay;
    const char* Session;
    const char* Expected;
  } cases[] = {
      // Plain X session.
      {"", "", "x11", "xcb"},
      {"", "", "", "xcb"},
      // Wayland sessions: native first, Xwayland as Qt's fallback.
      {"", "wayland-0", "wayland", "wayland;xcb"},
      {"", "wayland-1", "", "wayland;xcb"},
      {"", "", "wayland", "wayland;xcb"},
      // The host's own choice stands when the runtime has it (a user who forces X).
      {"xcb", "wayland-0", "wayland", "xcb"},
      {"wayland", "wayland-0", "wayland", "wayland"},
      {"wayland-egl;xcb", "wayland-0", "wayland", "wayland-egl;xcb"},
      {"xcb:nograb", "", "x11", "xcb:nograb"},
      // Platforms the runtime lacks would abort Qt: the automatic choice instead.
      {"eglfs", "", "", "xcb"},
      {"offscreen", "wayland-0", "", "wayland;xcb"},
      {"wayland;eglfs", "wayland-0", "", "wayland;xcb"},
      {";", "", "", "xcb"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChooseDisplayPlatform(c.Host, c.WaylandDisplay, c.Session), c.Expected)
        << c.Host << " | " << c.WaylandDisplay << " | " << c.Session;
}

}  // namespace
}  // namespace qv
