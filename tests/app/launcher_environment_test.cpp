// What the player takes from the launcher of a portable show: the environment for the
// programs it starts (the host's values back, the launcher's own variables gone) and the
// checks on the show file it is told to read.
#include "app/launcher_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/db_fixture.h"

namespace qv {
namespace {

TEST(LauncherEnvironment, HostValuesComeBackAndLauncherVariablesGo) {
  struct TCase {
    const char* Name;
    std::vector<std::string> In, Out;
  } cases[] = {
      {"changed value restored, added variable removed, own variables dropped",
       {"PATH=/usr/bin", "QT_QPA_PLATFORM=xcb", "QUORVEX_HOST_QT_QPA_PLATFORM=wayland",
        "GST_REGISTRY_1_0=/c/reg", "QUORVEX_HOST_CHANGED=QT_QPA_PLATFORM GST_REGISTRY_1_0",
        "QUORVEX_SHOW=/home/a/show"},
       {"PATH=/usr/bin", "QT_QPA_PLATFORM=wayland"}},
      {"a value with '=' in it and an emptied variable",
       {"LD_LIBRARY_PATH=", "QUORVEX_HOST_LD_LIBRARY_PATH=/opt/a=b", "X=1",
        "QUORVEX_HOST_CHANGED=LD_LIBRARY_PATH"},
       {"LD_LIBRARY_PATH=/opt/a=b", "X=1"}},
      {"started directly: nothing changes but the own variables",
       {"HOME=/h", "QUORVEX_LAUNCHER_DEBUG=1"},
       {"HOME=/h"}},
      {"the list cannot name the launcher's own variables back in",
       {"QUORVEX_SHOW=/s", "QUORVEX_HOST_CHANGED=QUORVEX_SHOW", "QUORVEX_HOST_QUORVEX_SHOW=/x"},
       {}},
  };
  for (const auto& c : cases) {
    auto out = HostEnvironmentOf(c.In);
    auto want = c.Out;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(out, want) << c.Name;
  }
}

TEST(LauncherEnvironment, ShowFileMustBeARegularReadableFile) {
  test::TTempDir dir;
  const std::string file = dir.File("show");
  std::ofstream(file) << "x";
  std::string why;
  EXPECT_TRUE(CheckShowFile(file, &why));
  EXPECT_FALSE(CheckShowFile(dir.Path(), &why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(CheckShowFile(dir.File("missing"), &why));
  EXPECT_FALSE(CheckShowFile("", &why));
  if (getuid() != 0) {
    chmod(file.c_str(), 0);
    EXPECT_FALSE(CheckShowFile(file, &why));
  }
}

}  // namespace
}  // namespace qv
