// Show passwords: only texts that code page 936 can hold make or open a show, and a
// password can come from a file or a prompt without echo instead of the command line.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/text_codec.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kData = QV_TEST_DATA;

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    fs::create_directories(in);
    fs::copy_file(kData + "/pictures/bmp_8bit_palette_pal8.bmp", in + "/a.bmp");
    player = dir.File("player");
    test::WriteFileBytes(player, TBytes(100, 0x7F));
  }
  test::TRunResult Build(const std::string& show, const std::vector<std::string>& password) {
    std::vector<std::string> args{"build", "--out",    show,      "--player",
                                  player,  "--cipher", "Blowfish"};
    args.insert(args.end(), password.begin(), password.end());
    args.push_back(in);
    return test::RunPack(args);
  }
  test::TTempDir dir;
  std::string in, player;
};

void ExpectDenied(const test::TRunResult& r) {
  EXPECT_EQ(r.Status, 1) << r.Out;
  // verify reports on stdout, the other commands on stderr.
  EXPECT_NE((r.Out + r.Err).find("访问被拒绝"), std::string::npos) << r.Out << r.Err;
}

TEST_F(PasswordTest, OnlyCodePage936PasswordsMakeAndOpenShows) {
  const char* passwords[] = {
      "s3cret-Pw",                     // ASCII
      "密码 一二三",                   // Chinese
      "n\xC7\x9A l\xC7\x9C \xC7\x92",  // nǚ lǜ ǒ: pinyin letters
      "p?ssw?rd",                      // a real '?'
      "p\xC3\xA4ssw\xC3\xB6rd",        // pässwörd
      "pw\xF0\x9F\x99\x82",            // an emoji
  };
  int n = 0;
  for (const std::string pw : passwords) {
    SCOPED_TRACE(pw);
    const std::string show = dir.File("show" + std::to_string(++n));
    auto built = Build(show, {"--password", pw});
    if (!Cp936Unencodable(pw).empty()) {
      EXPECT_EQ(built.Status, 2);
      EXPECT_NE(built.Err.find("code page 936"), std::string::npos) << built.Err;
      EXPECT_EQ(built.Err.find(pw), std::string::npos) << "the message never shows the password";
      EXPECT_FALSE(fs::exists(show));
      // A show made with the '?'-form of the password stays closed to it.
      const std::string folded = Cp936ToUtf8(Utf8ToCp936Lossy(pw));
      ASSERT_EQ(Build(show, {"--password", folded}).Status, 0);
      for (const char* cmd : {"info", "verify"})
        ExpectDenied(test::RunPack({cmd, show, "--password", pw}));
      ExpectDenied(test::RunPack({"dump", show, "--package", "--password", pw}));
      ExpectDenied(test::RunPack({"extract", show, dir.Path(), "--password", pw}));
      EXPECT_EQ(test::RunPack({"info", show, "--password", folded}).Status, 0);
      continue;
    }
    ASSERT_EQ(built.Status, 0) << built.Err;
    auto opened = test::RunPack({"info", show, "--password", pw});
    EXPECT_EQ(opened.Status, 0) << opened.Err;
    EXPECT_EQ(test::RunPack({"verify", show, "--password", pw}).Status, 0);
    ExpectDenied(test::RunPack({"info", show, "--password", pw + "x"}));
  }
  // The show made with a real '?' opens with nothing that folds onto it.
  ExpectDenied(test::RunPack({"info", dir.File("show4"), "--password", "p\xC3\xABssw\xC2\xA5rd"}));
}

// Runs quorvex-pack on a new pseudo-terminal, answering each prompt with the next of
// answers. Returns the exit status and everything the terminal showed; status -1 when
// no pseudo-terminal can be made.
std::pair<int, std::string> RunOnTerminal(const std::vector<std::string>& args,
                                          const std::vector<std::string>& answers) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {-1, ""};
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(QV_PACK_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QV_PACK_BIN, argv.data());
    _exit(127);
  }
  std::string shown;
  size_t answered = 0, seen = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buf[256];
    ssize_t r = read(master, buf, sizeof buf);
    if (r <= 0) break;  // EIO once the child has gone
    shown.append(buf, size_t(r));
    size_t at;
    while (answered < answers.size() && (at = shown.find(": ", seen)) != std::string::npos) {
      seen = at + 2;
      std::string line = answers[answered++] + "\n";
      if (write(master, line.data(), line.size()) != ssize_t(line.size())) break;
    }
  }
  close(master);
  int st = 0;
  waitpid(pid, &st, 0);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), shown};
}

TEST_F(PasswordTest, FileAndPromptGiveTheSameKeyAsTheOption) {
  const std::string pw = "密码 ǒ?x";
  const std::string show = dir.File("show");
  const std::string file = dir.File("pw.txt");
  std::ofstream(file) << pw << "\r\nsecond line\n";
  auto built = Build(show, {"--password-file", file});
  ASSERT_EQ(built.Status, 0) << built.Err;
  EXPECT_EQ(test::RunPack({"info", show, "--password", pw}).Status, 0);
  EXPECT_EQ(test::RunPack({"info", show, "--password-file", file}).Status, 0);
  ExpectDenied(test::RunPack({"info", show, "--password", pw + "\r"}));

  // Option problems are usage errors, and without a terminal nobody is asked.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"info", show, "--password-file", dir.File("missing")},
           {"info", show, "--password", pw, "--password-file", file},
           {"info", show, "--password", "-"}}) {
    auto r = test::RunPack(args);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_EQ(r.Err.find(pw), std::string::npos);
  }

  auto [status, shown] = RunOnTerminal({"info", show, "--password", "-"}, {pw});
  if (status == -1) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find(pw), std::string::npos) << "typed without echo";
  EXPECT_EQ(RunOnTerminal({"info", show, "--password", "-"}, {"wrong"}).first, 1);

  // The builder asks twice; a second answer that differs writes nothing.
  const std::string typed = dir.File("typed");
  auto mismatch = RunOnTerminal(
      {"build", "--out", typed, "--player", player, "--password", "-", in}, {pw, pw + "y"});
  EXPECT_EQ(mismatch.first, 2) << mismatch.second;
  EXPECT_FALSE(fs::exists(typed));
  auto twice =
      RunOnTerminal({"build", "--out", typed, "--player", player, "--password", "-", in}, {pw, pw});
  ASSERT_EQ(twice.first, 0) << twice.second;
  EXPECT_EQ(test::RunPack({"info", typed, "--password-file", file}).Status, 0);
}

TEST(PackHelp, ProgramAndEveryCommandPrintTheirUsage) {
  auto top = test::RunPack({"--help"});
  EXPECT_EQ(top.Status, 0);
  EXPECT_NE(top.Out.find("other users of this machine can see it"), std::string::npos) << top.Out;
  for (const char* cmd : {"build", "info", "verify", "dump", "extract", "facts", "caption"}) {
    SCOPED_TRACE(cmd);
    auto r = test::RunPack({cmd, "--help"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind(std::string("usage: quorvex-pack ") + cmd, 0), 0u) << r.Out;
    const bool takesPassword = std::string(cmd) != "facts" && std::string(cmd) != "caption";
    EXPECT_EQ(r.Out.find("--password-file FILE") != std::string::npos, takesPassword) << r.Out;
  }
}

}  // namespace
}  // namespace qv
