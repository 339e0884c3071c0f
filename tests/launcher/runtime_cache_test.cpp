// The launcher's cache rules: which folders it tries, when a copy already there is used
// and when it is replaced, and the fallbacks to $XDG_RUNTIME_DIR and a private
// temporary folder. (tests/launcher/cache_rules_test.sh runs the real launcher through
// the same rules, with noexec and read-only mounts, races and the environment.)
#include "launcher/runtime_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "launcher/runtime_fixture.h"
#include "support/db_fixture.h"

namespace qv::launcher {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Checks where PlaceRuntime puts a runtime, using folders inside a temporary directory and an
// environment built from a map. The fixture writes a small runtime file and three base folders,
// and Vars points the launcher's variables at them. Place then runs PlaceRuntime and notes whether
// it unpacked, while Entry and Listing give the expected path and what is really on disk. The
// tests spoil folders or copies between placings and compare the TPlace that comes back.
TEnvironment EnvOf(std::map<std::string, std::string> vars) {
  // The map is copied into the lambda, which outlives the parameter. A name missing from it reads
  // as an empty string, so unset and empty look alike to the launcher.
  return [vars](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

TEST(RuntimeCache, FoldersTriedInOrder) {
  const struct {
    std::map<std::string, std::string> Env;
    // Cache folders get "/quorvex" added, temporary parents stay bare. With HOME "h" and
    // XDG_RUNTIME_DIR "/r" the relative home drops out, leaving "/r/quorvex" as the only cache
    // folder and "/r" as the last temporary parent.
    Strings Cache, Temporary;
  } cases[] = {
      {{{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/r"}, {"TMPDIR", "/t"}},
       {"/c/quorvex", "/r/quorvex"},
       {"/t", "/tmp", "/var/tmp", "/r"}},
      {{{"HOME", "/h"}}, {"/h/.cache/quorvex"}, {"/tmp", "/var/tmp"}},
      // Relative or empty values are passed over (a relative XDG_CACHE_HOME falls back
      // to HOME's).
      {{{"XDG_CACHE_HOME", "rel"}, {"HOME", "/h"}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", "t"}},
       {"/h/.cache/quorvex"},
       {"/tmp", "/var/tmp"}},
      {{{"HOME", "h"}, {"XDG_RUNTIME_DIR", "/r"}}, {"/r/quorvex"}, {"/tmp", "/var/tmp", "/r"}},
      {{}, {}, {"/tmp", "/var/tmp"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CacheFolders(EnvOf(c.Env)), c.Cache);
    EXPECT_EQ(TemporaryParents(EnvOf(c.Env)), c.Temporary);
  }
}

class RuntimeCacheTest : public ::testing::Test {
 protected:
  RuntimeCacheTest() {
    Header = test::WriteSmallRuntime(Dir.File("show"));
    for (const char* d : {"cache", "xdg", "tmp"}) {
      fs::create_directory(Dir.File(d));
      // create_directory leaves the mode to the umask, so it is set outright.
      chmod(Dir.File(d).c_str(), 0700);
    }
  }
  // HOME is left out, so the only cache folders on offer are the two inside Dir.
  std::map<std::string, std::string> Vars() const {
    return {{"XDG_CACHE_HOME", Dir.File("cache")},
            {"XDG_RUNTIME_DIR", Dir.File("xdg")},
            {"TMPDIR", Dir.File("tmp")}};
  }
  // Places the runtime; Unpacked says whether it was unpacked this time.
  TPlace Place(const std::map<std::string, std::string>& vars) {
    test::TFd fd(Dir.File("show"));
    Unpacked = false;
    return PlaceRuntime(fd.Fd, Header, EnvOf(vars), [&](const std::string& text) {
      // Unpacking is known only by the progress text starting with this word; if the launcher's
      // wording changes, Unpacked stays false.
      if (text.rfind("unpacking", 0) == 0) Unpacked = true;
    });
  }
  std::string Entry(const std::string& base) const {
    // The folder is named by the first 32 of the hash's 64 digits.
    return Dir.File(base) + "/quorvex/" + Header.Hash.substr(0, 32);
  }
  static Strings Listing(const std::string& folder) {
    Strings names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // A directory is listed in no set order, so the names are sorted before they are compared. Dot
    // names are listed too, which lets leftovers show.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TTempDir Dir;
  runtime::THeader Header;
  bool Unpacked = false;
};

TEST_F(RuntimeCacheTest, UnpackedOnceIntoThePrivateCacheThenReused) {
  TPlace p = Place(Vars());
  ASSERT_EQ(p.Root, Entry("cache"));
  EXPECT_TRUE(Unpacked);
  EXPECT_EQ(p.Registry, p.Root + ".gst-registry.bin");
  EXPECT_EQ(p.PrivateTemp, "");
  EXPECT_EQ(fs::file_size(p.Root + "/lib/libbig.so"), 300000u);
  EXPECT_EQ(fs::status(p.Root + "/bin/quorvex").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  for (const std::string& folder : {Dir.File("cache") + "/quorvex", p.Root})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  EXPECT_EQ(Listing(Dir.File("cache") + "/quorvex"), Strings{Header.Hash.substr(0, 32)});

  // The marker is not part of the runtime, so it would vanish if the copy were unpacked afresh.
  std::ofstream(p.Root + "/marker") << "kept";
  p = Place(Vars());
  EXPECT_EQ(p.Root, Entry("cache"));
  EXPECT_FALSE(Unpacked);
  EXPECT_TRUE(fs::exists(p.Root + "/marker")) << "a checked copy is used as it is";
}

TEST_F(RuntimeCacheTest, ADamagedCopyIsReplaced) {
  const std::string entry = Entry("cache");
  const struct {
    const char* What;
    std::function<void()> Damage;
  } damages[] = {
      {"a file cut short", [&] { fs::resize_file(entry + "/lib/libbig.so", 100); }},
      {"a file missing", [&] { fs::remove(entry + "/bin/quorvex"); }},
      {"a file replaced by a link",
       [&] {
         fs::remove(entry + "/bin/quorvex");
         fs::create_symlink("/bin/sh", entry + "/bin/quorvex");
       }},
      {"no manifest", [&] { fs::remove(entry + "/.quorvex-manifest"); }},
      {"a manifest without its end", [&] {
         std::ofstream(entry + "/.quorvex-manifest") << "12 bin/quorvex\n";
       }},
      {"a manifest counting other files", [&] {
         // The one line is true, as bin/quorvex has 12 bytes; only the count of 2 disagrees with
         // it.
         std::ofstream(entry + "/.quorvex-manifest") << "12 bin/quorvex\nend 2\n";
       }},
  };
  for (const auto& d : damages) {
    // Each round starts from a whole copy, so only its own damage can make CheckEntry fail.
    ASSERT_EQ(Place(Vars()).Root, entry);
    ASSERT_TRUE(CheckEntry(entry));
    d.Damage();
    EXPECT_FALSE(CheckEntry(entry)) << d.What;
    EXPECT_EQ(Place(Vars()).Root, entry) << d.What;
    EXPECT_TRUE(Unpacked) << d.What;
    EXPECT_TRUE(CheckEntry(entry)) << d.What;
    EXPECT_EQ(fs::file_size(entry + "/lib/libbig.so"), 300000u) << d.What;
    EXPECT_EQ(Listing(Dir.File("cache") + "/quorvex"), Strings{Header.Hash.substr(0, 32)})
        << d.What << ": nothing left beside the entry";
  }
}

TEST_F(RuntimeCacheTest, UnusableFoldersArePassedOver) {
  // The cache folder writable by others: $XDG_RUNTIME_DIR serves.
  fs::create_directory(Dir.File("cache") + "/quorvex");
  chmod((Dir.File("cache") + "/quorvex").c_str(), 0777);
  TPlace p = Place(Vars());
  EXPECT_EQ(p.Root, Entry("xdg"));
  EXPECT_EQ(p.PrivateTemp, "");

  // A file where the folder should be, in both: a private folder under $TMPDIR, the
  // registry inside it.
  fs::remove_all(Dir.File("xdg") + "/quorvex");
  // The cache's folder still has mode 0777 from above, so with this file in the way neither cache
  // folder can serve.
  std::ofstream(Dir.File("xdg") + "/quorvex") << "not a folder";
  p = Place(Vars());
  ASSERT_FALSE(p.PrivateTemp.empty());
  EXPECT_EQ(fs::path(p.PrivateTemp).parent_path(), Dir.File("tmp"));
  EXPECT_EQ(p.Root, p.PrivateTemp + "/runtime");
  EXPECT_EQ(p.Registry, p.PrivateTemp + "/gst-registry.bin");
  EXPECT_TRUE(CheckEntry(p.Root));
  RemoveTree(p.PrivateTemp);
  EXPECT_FALSE(fs::exists(p.PrivateTemp));

  // A folder of another user (root can make one).
  if (getuid() == 0) {
    // With the mode private again, the owner is the only reason left to refuse the folder.
    chmod((Dir.File("cache") + "/quorvex").c_str(), 0700);
    ASSERT_EQ(chown((Dir.File("cache") + "/quorvex").c_str(), 12345, 12345), 0);
    std::string why;
    EXPECT_FALSE(UsableFolder(Dir.File("cache") + "/quorvex", why));
    EXPECT_EQ(why, "owned by someone else");
  }
}

TEST_F(RuntimeCacheTest, LeftoversOfInterruptedStartsGoButNotThoseOfRunningOnes) {
  const std::string base = Dir.File("cache") + "/quorvex";
  fs::create_directories(base);
  chmod(base.c_str(), 0700);
  const std::string mine = ".tmp-" + std::to_string(getpid()) + "-running";
  // The number in a name is a process id. 999999999 is above Linux's highest, so those two belong
  // to no running process, while mine carries this test's own.
  for (const std::string& name : {std::string(".tmp-999999999-half"), std::string(".old-999999999-x"), mine}) {
    fs::create_directory(base + "/" + name);
    std::ofstream(base + "/" + name + "/half") << "half";
  }
  ASSERT_EQ(Place(Vars()).Root, Entry("cache"));
  EXPECT_EQ(Listing(base), (Strings{mine, Header.Hash.substr(0, 32)}));
}

TEST_F(RuntimeCacheTest, ADamagedRuntimeIsRefusedAndLeavesNothing) {
  // The header promises one byte more than the archive holds.
  runtime::THeader wrong = Header;
  ++wrong.UnpackedSize;
  test::TFd fd(Dir.File("show"));
  // Called directly because Place would pass the fixture's correct Header; the empty progress
  // function has to be accepted as well.
  const TPlace p = PlaceRuntime(fd.Fd, wrong, EnvOf(Vars()), {});
  EXPECT_TRUE(p.Damaged);
  EXPECT_FALSE(p.Why.empty());
  EXPECT_EQ(p.Root, "");
  // The quorvex folder itself stays, since listing a missing one would throw, but it must be
  // empty.
  EXPECT_EQ(Listing(Dir.File("cache") + "/quorvex"), Strings{});
  EXPECT_EQ(Listing(Dir.File("tmp")), Strings{});
}

}  // namespace
}  // namespace qv::launcher
