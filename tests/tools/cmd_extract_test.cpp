// quorvex-pack extract over built shows: every stored file back with its time, the
// existing-file options, passwords and the failures it reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/kestrin_utils.h"
#include "base/date_time.h"
#include "support/run_pack.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;
using test::LocalTime;

// Returns whole seconds, which is enough because stored times are no finer than two seconds.
time_t MTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim.tv_sec;
}

// SetUp prepares the description and an empty output folder but doesn't write the show. Each test
// may first alter the schema, then calls WriteShow itself.
class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The times cover odd seconds, even seconds and 0, which stands for a file without a stored
    // time. The full Windows paths check that folders are dropped on extraction.
    schema.Images = {{"C:\\照片\\a.jpg", LocalTime(2006, 7, 8, 9, 5, 3), Bytes("\xFF\xD8 image a")},
                     {"b.png", LocalTime(2010, 1, 2, 3, 4, 6), Bytes("\x89PNG image b")},
                     {"D:\\c.gif", 0, Bytes("GIF89a")}};
    schema.Musics = {{"D:\\音乐\\歌.MP3", LocalTime(2001, 2, 3, 4, 5, 7), Bytes("ID3 track")},
                     {"e.wav", LocalTime(2002, 3, 4, 5, 6, 8), Bytes("RIFF track")}};
    show = dir.File("show.exe");
    out = dir.File("out");
    ::mkdir(out.c_str(), 0755);
  }
  test::TTempDir dir;
  test::TShowSpec schema;
  std::string show, out;
};

TEST_F(ExtractTest, ReproducesEveryStoredFileWithItsTime) {
  test::WriteShow(show, schema);
  auto r = test::RunPack({"extract", show, out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Three images and two tracks make 5; the folder is printed with a slash added.
  EXPECT_EQ(r.Out, "5 个文件已被复制到 " + out + "/\n");
  EXPECT_EQ(r.Err, "");
  for (const auto* list : {&schema.Images, &schema.Musics})
    for (const auto& f : *list) {
      // C:\照片\a.jpg must land directly in the output folder as a.jpg.
      const std::string path = out + "/" + FileNamePart(f.Name);
      EXPECT_EQ(test::ReadFileBytes(path), f.Data) << path;
      if (f.FileDateTime > 0) {
        // Two-second resolution: the odd second is dropped.
        const time_t stored = *DateTimeToUnix(f.FileDateTime);
        // For a.jpg, 09:05:03 comes back as 09:05:02, while b.png keeps its even 03:04:06.
        EXPECT_EQ(MTime(path), stored - stored % 2) << path;
      }
    }
}

TEST_F(ExtractTest, ExistingFilesStopSkipOrOverwriteAsTold) {
  test::WriteShow(show, schema);
  test::WriteFileBytes(out + "/b.png", Bytes("old"));

  // Files are written in stored order, so a.jpg is already out when b.png stops the run, and c.gif
  // is never reached.
  auto r = test::RunPack({"extract", show, out});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(out + "/b.png"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "1 个文件已被复制到 " + out + "/\n");  // a.jpg came before it
  EXPECT_EQ(test::ReadFileBytes(out + "/b.png"), Bytes("old"));
  EXPECT_TRUE(test::ReadFileBytes(out + "/c.gif").empty());

  // The earlier run left a.jpg, so two of the five files are skipped and 3 are copied. The slash
  // given on the folder must not be doubled in the message.
  r = test::RunPack({"extract", show, out + "/", "--skip-existing"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "3 个文件已被复制到 " + out + "/\n");  // b.png and a.jpg kept
  EXPECT_EQ(test::ReadFileBytes(out + "/b.png"), Bytes("old"));

  // The option stands before the paths here, so its position must not matter.
  r = test::RunPack({"extract", "--overwrite", show, out});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "5 个文件已被复制到 " + out + "/\n");
  EXPECT_EQ(test::ReadFileBytes(out + "/b.png"), schema.Images[1].Data);
}

TEST_F(ExtractTest, FailuresGoToStandardError) {
  // The name part of "C:.." is "..", which can't be created as a file. As the second image it ends
  // the run after a.jpg, hence the count of 1.
  schema.Images.insert(schema.Images.begin() + 1, {"C:..", 0, Bytes("bad")});
  test::WriteShow(show, schema);
  auto r = test::RunPack({"extract", show, out});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "不能创建文件 " + out + "/..\n");
  EXPECT_EQ(r.Out, "1 个文件已被复制到 " + out + "/\n");

  TBytes damaged = test::ReadFileBytes(show);
  // The last byte belongs to the trailer, so the package is rejected before any file is looked at.
  damaged.back() ^= 1;
  test::WriteFileBytes(show, damaged);
  r = test::RunPack({"extract", show, out});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "应用程序已损坏！\n");

  r = test::RunPack({"extract", show, dir.File("absent")});
  EXPECT_EQ(r.Status, 1);

  // Incomplete or contradictory command lines give 2, unlike the failures above, which give 1.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"extract", show},
           {"extract", show, out, "--overwrite", "--skip-existing"},
           {"extract", show, out, "--offset", "1000"}}) {
    EXPECT_EQ(test::RunPack(args).Status, 2);
  }
}

TEST_F(ExtractTest, AnEncryptedShowNeedsItsPassword) {
  schema.Password = "s3cret-Pw";
  test::WriteShow(show, schema);
  // The empty entry stands for giving no password at all; it must fail with the same message as a
  // wrong one.
  for (const auto& extra : std::vector<std::vector<std::string>>{{}, {"--password", "wrong-Pw"}}) {
    std::vector<std::string> args = {"extract", show, out};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = test::RunPack(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "访问被拒绝\n");
  }
  auto r = test::RunPack({"extract", show, out, "--password", "s3cret-Pw"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(test::ReadFileBytes(out + "/歌.MP3"), Bytes("ID3 track"));
  // Both streams are searched, and for a part of the password, so a shortened echo would be caught
  // too.
  EXPECT_EQ((r.Out + r.Err).find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace qv
