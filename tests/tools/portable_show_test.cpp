// Portable shows through quorvex-pack: build puts the launcher and runtime in front of the
// package by default and a thin show on --thin; info names the kind and the runtime's
// version; verify checks the runtime too; info --licences prints the licence files that
// travel inside; extract and dump read portable shows like thin ones. The runtime here is
// a small one made by the packer from a folder of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/db_fixture.h"
#include "support/run_pack.h"

#if defined(QV_LAUNCHER_BIN) && defined(QV_RUNTIME_PACK_BIN)

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

class PortableShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stage = dir.File("stage");
    fs::create_directories(stage + "/bin");
    fs::create_directories(stage + "/share/doc/quorvex");
    fs::create_directories(stage + "/share/doc/libfoo1");
    test::WriteFileBytes(stage + "/bin/quorvex", TBytes(5000, 0x42));
    std::ofstream(stage + "/share/doc/quorvex/copyright") << "GNU GENERAL PUBLIC LICENSE\n";
    std::ofstream(stage + "/share/doc/libfoo1/copyright") << "libfoo: LGPL-2.1+\n";
    std::ofstream(stage + "/share/doc/SOURCE-OFFER.txt") << "Written offer of the source\n";
    std::ofstream(stage + "/share/other.txt") << "not a licence";
    head = dir.File("head");
    ASSERT_EQ(Shell(std::string(QV_RUNTIME_PACK_BIN) + " --launcher " + QV_LAUNCHER_BIN +
                  " --stage " + stage + " --version 9.8 --level 1 --out " + head + " >/dev/null"),
              0);
    in = dir.File("in");
    fs::create_directories(in);
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/a.jpg");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/t.mp3");
  }
  test::TTempDir dir;
  std::string head, in;
};

TEST_F(PortableShowTest, BuildInfoVerifyExtractAndLicences) {
  const std::string show = dir.File("show");
  auto b = test::RunPack({"build", "--out", show, "--runtime", head, in});
  ASSERT_EQ(b.Status, 0) << b.Err;
  EXPECT_NE(b.Out.find("portable runtime"), std::string::npos) << b.Out;
  // The show starts with the head byte for byte.
  TBytes h = test::ReadFileBytes(head), s = test::ReadFileBytes(show);
  ASSERT_GT(s.size(), h.size());
  EXPECT_TRUE(std::equal(h.begin(), h.end(), s.begin()));
  struct stat st;
  ASSERT_EQ(stat(show.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  auto info = test::RunPack({"info", show});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_NE(info.Out.find("kind:        portable"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("runtime:     version 9.8"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("a.jpg"), std::string::npos) << info.Out;

  auto v = test::RunPack({"verify", show});
  EXPECT_EQ(v.Status, 0) << v.Out << v.Err;

  auto lic = test::RunPack({"info", "--licences", show});
  ASSERT_EQ(lic.Status, 0) << lic.Err;
  for (const char* want : {"==== share/doc/quorvex/copyright ====\nGNU GENERAL PUBLIC LICENSE",
                           "==== share/doc/libfoo1/copyright ====\nlibfoo: LGPL-2.1+",
                           "==== share/doc/SOURCE-OFFER.txt ===="})
    EXPECT_NE(lic.Out.find(want), std::string::npos) << want << "\n" << lic.Out;
  EXPECT_EQ(lic.Out.find("not a licence"), std::string::npos);

  const std::string out = dir.File("out");
  fs::create_directories(out);
  auto x = test::RunPack({"extract", show, out});
  ASSERT_EQ(x.Status, 0) << x.Err;
  EXPECT_EQ(test::ReadFileBytes(out + "/a.jpg"), test::ReadFileBytes(in + "/a.jpg"));
  EXPECT_EQ(test::ReadFileBytes(out + "/t.mp3"), test::ReadFileBytes(in + "/t.mp3"));
  auto d = test::RunPack({"dump", show, "--package"});
  EXPECT_EQ(d.Status, 0) << d.Err;
}

TEST_F(PortableShowTest, ThinShowsAndRefusedRuntimes) {
  const std::string player = dir.File("player");
  test::WriteFileBytes(player, TBytes(3000, 0x7F));
  for (auto extra : std::vector<std::vector<std::string>>{{"--thin", "--player", player},
                                                         {"--player", player}}) {
    const std::string show = dir.File("thin");
    std::vector<std::string> args{"build", "--out", show};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(in);
    auto b = test::RunPack(args);
    ASSERT_EQ(b.Status, 0) << b.Err;
    // The player first, then the package: no runtime in between.
    TBytes t = test::ReadFileBytes(show), p = test::ReadFileBytes(player);
    EXPECT_TRUE(std::equal(p.begin(), p.end(), t.begin()));
    auto info = test::RunPack({"info", show});
    EXPECT_NE(info.Out.find("kind:        thin"), std::string::npos) << info.Out;
    auto lic = test::RunPack({"info", "--licences", show});
    EXPECT_EQ(lic.Status, 1);
    EXPECT_NE(lic.Err.find("thin show"), std::string::npos) << lic.Err;
  }
  // Not a runtime, a runtime with something after it, both --thin and --runtime.
  const std::string longer = dir.File("longer");
  fs::copy_file(head, longer);
  std::ofstream(longer, std::ios::app) << "tail";
  for (auto args : std::vector<std::vector<std::string>>{
           {"build", "--out", dir.File("s"), "--runtime", player, in},
           {"build", "--out", dir.File("s"), "--runtime", longer, in},
           {"build", "--out", dir.File("s"), "--runtime", dir.File("missing"), in}}) {
    auto b = test::RunPack(args);
    EXPECT_EQ(b.Status, 1) << args[4];
    EXPECT_NE(b.Err.find("runtime"), std::string::npos) << b.Err;
    EXPECT_FALSE(fs::exists(dir.File("s")));
  }
  EXPECT_EQ(test::RunPack({"build", "--out", dir.File("s"), "--thin", "--runtime", head, in}).Status,
            2);
}

TEST_F(PortableShowTest, VerifyFindsADamagedRuntime) {
  const std::string show = dir.File("show");
  ASSERT_EQ(test::RunPack({"build", "--out", show, "--runtime", head, in}).Status, 0);
  // One byte of the compressed archive changed: the SHA-256 and the archive check fail,
  // while the package itself is intact.
  TBytes s = test::ReadFileBytes(show);
  const size_t launcher = fs::file_size(QV_LAUNCHER_BIN);
  s[launcher + 256 + 40] ^= 0x5A;
  test::WriteFileBytes(show, s);
  auto v = test::RunPack({"verify", show});
  EXPECT_EQ(v.Status, 1);
  EXPECT_NE(v.Out.find("runtime: the archive does not match its SHA-256"), std::string::npos)
      << v.Out;
  EXPECT_NE(test::RunPack({"info", show}).Out.find("kind:        portable"), std::string::npos);
}

}  // namespace
}  // namespace qv

#endif
