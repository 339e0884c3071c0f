// quorvex-pack video: a show made into a video from the command line, the answers to
// bad input (each with a clear message, a non-zero status and nothing written), and
// Ctrl+C in the middle of an export.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/db_fixture.h"
#include "support/run_pack.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so the child gets the
// test's own environment.
extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

// Directory order is unspecified, so the result is fit for checking an empty folder or a single
// file, not for comparing longer lists.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// Shows and the player are kept outside the out folder. Whatever appears in out therefore comes
// from the video command, including any temporary file left behind.
class VideoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    player = dir.File("player");
    // The player is just filler bytes; these tests build with it and never run it.
    test::WriteFileBytes(player, TBytes(3000, 0x7F));
    out = dir.File("out");
    fs::create_directories(out);
  }
  // A show of the bundled photos and a track; extra: more build arguments.
  std::string Show(const std::string& name, std::vector<std::string> extra = {},
                   bool pictures = true) {
    const std::string show = dir.File(name);
    std::vector<std::string> args{"build", "--out",         show, "--player", player,
                                  "--set", "SS_DelayTime=2"};
    // The extra arguments follow the default SS_DelayTime=2, so a caller's own --set for the same
    // name comes later on the line.
    args.insert(args.end(), extra.begin(), extra.end());
    // Without pictures the show still builds from its track alone, which gives the "holds no
    // pictures" case its input.
    if (pictures) {
      args.push_back(kData + "/pictures/canon_ixus_v3.jpg");
      args.push_back(kData + "/pictures/samsung_gt-i9000_orient6.jpg");
    }
    args.push_back(kData + "/audio/jfk_vbr.mp3");
    const auto r = test::RunPack(args);
    // The ASSERT macros can't be used in a function that returns a value, so a failed build is
    // recorded and the test carries on.
    EXPECT_EQ(r.Status, 0) << r.Err;
    return show;
  }
  test::TTempDir dir;
  std::string player, out;
};

TEST_F(VideoCommand, WritesTheVideoAndSaysWhatItIs) {
  const std::string show = Show("show");
  // No --format is passed, so WebM has to follow from the file name. The odd width of 321 is
  // rounded up to 322, as the message below confirms.
  const auto r = test::RunPack({"video", show, "--out", out + "/trip.webm", "--size", "321x240",
                                "--fps", "24", "--seed", "7"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");  // no progress without a terminal, and no chatter
  EXPECT_NE(r.Out.find("trip.webm: WebM (VP9, Opus), 322 x 240, 24 frames per second"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("with music"), std::string::npos) << r.Out;
  // A single entry also proves that the working file beside the video is gone.
  EXPECT_EQ(Files(out), std::vector<std::string>{"trip.webm"});
}

TEST_F(VideoCommand, BadInputIsRefusedAndNothingIsWritten) {
  const std::string show = Show("show");
  const std::string locked = Show("locked", {"--password", "right"});
  const std::string empty = Show("empty", {}, false);
  const std::string damaged = dir.File("damaged");
  fs::copy_file(show, damaged);
  // This takes half of the 8-byte trailer and leaves the rest of the package whole.
  fs::resize_file(damaged, fs::file_size(damaged) - 4);  // the trailer cut short
  const std::string mp4 = out + "/v.mp4";
  // Each row breaks one thing and keeps the rest valid, so its message can come from that cause
  // alone. Just the missing --out is a usage error with status 2; the others give 1.
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } cases[] = {
      {{"video", damaged, "--out", mp4}, 1, "应用程序已损坏！"},
      {{"video", locked, "--out", mp4}, 1, "访问被拒绝 (the show needs a password)"},
      {{"video", locked, "--out", mp4, "--password", "wrong"}, 1, "访问被拒绝 (wrong password)"},
      {{"video", empty, "--out", mp4}, 1, "the show holds no pictures"},
      {{"video", show, "--out", mp4, "--size", "480p"}, 1, "unknown size 480p"},
      {{"video", show, "--out", mp4, "--format", "avi"}, 1, "unknown format avi"},
      {{"video", show, "--out", mp4, "--fps", "29"}, 1, "unknown frame rate 29"},
      {{"video", show, "--out", mp4, "--quality", "99"}, 1, "out of range (0 to 51"},
      {{"video", show, "--out", out + "/no/such/folder/v.mp4"}, 1, "cannot create a file in"},
      {{"video", dir.File("nothing"), "--out", mp4}, 1, "no such file"},
      {{"video", show}, 2, "usage: quorvex-pack video"},
  };
  for (const auto& c : cases) {
    const auto r = test::RunPack(c.Args);
    EXPECT_EQ(r.Status, c.Status) << c.Says << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // The folder is shared by all rows, so a file left by one would also fail those after it. The
    // successful export comes after the loop for the same reason: it does write v.mp4.
    EXPECT_TRUE(Files(out).empty()) << c.Says;
  }
  // The right password opens it.
  const auto r =
      test::RunPack({"video", locked, "--out", mp4, "--size", "320x240", "--password", "right"});
  EXPECT_EQ(r.Status, 0) << r.Err;
}

TEST_F(VideoCommand, CtrlCStopsTheExportAndLeavesNothing) {
  // At 30 seconds a picture the export is long enough to be still running when the signal arrives.
  const std::string show = Show("show", {"--set", "SS_DelayTime=30"});
  const std::string bin = QV_PACK_BIN;
  std::vector<std::string> args{bin, "video", show, "--out", out + "/long.mp4", "--size", "720p"};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must stay unchanged until the spawn. The
  // list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The program is started directly, since the test needs its process id while it is still
  // running.
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Once the video is being written beside its final name, Ctrl+C.
  for (int i = 0; i < 600 && Files(out).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The wait ends after at most 600 * 50 ms = 30 seconds; if no file has appeared by then, there
  // is no export to interrupt.
  ASSERT_FALSE(Files(out).empty());
  const auto asked = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  int st = 0;
  // Waiting for the exit first makes the final look at the folder meaningful, because the
  // program's cleanup is then over.
  waitpid(pid, &st, 0);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
  std::printf("Ctrl+C to exit: %.0f ms\n", ms);
  // A process killed by the signal would fail here. The program must handle Ctrl+C and exit by
  // itself, with the shell's customary 128 + 2 = 130 for SIGINT.
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 130);
  EXPECT_TRUE(Files(out).empty());
}

}  // namespace
}  // namespace qv
