// The export of stored files from a built show: overwrite questions and their answers,
// stored times, names that try to leave the target folder, and failures.
#include "app/export.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "app/kestrin_utils.h"
#include "base/date_time.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;
using test::LocalTime;
using A = TOverwriteAnswer;

// Plays the user for the tests. Replies are taken from the front of Answers, and the calls are
// recorded so that a test can compare texts and their order after the run. Questions and Targets
// grow together, so the same index in both belongs to one question.
class TScriptedUi : public TExportUi {
 public:
  void SetBusy(bool on) override { Log.push_back(on ? "busy" : "idle"); }
  TOverwriteAnswer AskOverwrite(const std::string& storedName,
                                const std::string& targetPath) override {
    Questions.push_back(OverwriteQuestion(storedName));
    Targets.push_back(targetPath);
    if (Answers.empty()) return A::Yes;
    A a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
  void ExportCompleted(int64_t count, const std::string& folder) override {
    Log.push_back("done " + std::to_string(count));
    Completed.push_back(CompletionText(count, folder));
  }
  std::vector<A> Answers;  // in order; "是(&Y)" once they run out
  std::vector<std::string> Questions, Targets, Completed, Log;
};

// Returns bare names without descending into subfolders. A folder that cannot be opened gives an
// empty set, the same as an empty folder.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
    ::closedir(d);
  }
  return out;
}

time_t MTime(const std::string& path) {
  // Zeroed first, so a failed stat reads as 1970 and not as leftover stack data.
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim.tv_sec;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash matters: the tests build each expected path as out + name, with nothing
    // in between.
    out = AddBackslash(dir.File("out"));
    ::mkdir(out.c_str(), 0755);
    // The defaults mix full paths with bare names, and odd seconds with even ones, so one run
    // covers both the cutting of folders and the rounding of times.
    schema.Images = {{"C:\\照片\\a.jpg", LocalTime(2006, 7, 8, 9, 5, 3), Bytes("image a")},
                     {"b.png", LocalTime(2010, 1, 2, 3, 4, 6), Bytes("image b")},
                     {"D:\\c.gif", LocalTime(1999, 12, 31, 23, 59, 59), Bytes("image c")}};
    schema.Musics = {{"D:\\音乐\\歌.MP3", LocalTime(2001, 2, 3, 4, 5, 7), Bytes("track 1")},
                     {"e.wav", LocalTime(2002, 3, 4, 5, 6, 8), Bytes("track 2")}};
  }
  // Builds a new show from the schema as it stands now, then exports it with the current out and
  // ui. Changes to the schema, the answers and the files already in the folder must therefore come
  // before the call.
  TExportResult Run() {
    show = dir.File("show" + std::to_string(++builds) + ".exe");
    int32_t offset = test::WriteShow(show, schema);
    return ExportFiles(show, offset, out, ui);
  }
  // The content "old" differs from the data of the records used here, so a file that still reads
  // "old" was not replaced.
  void Prefill(const std::vector<std::string>& names) {
    for (const auto& n : names) test::WriteFileBytes(out + n, Bytes("old"));
  }
  test::TTempDir dir;
  std::string out, show;
  int builds = 0;
  test::TShowSpec schema;
  TScriptedUi ui;
};

// Listed in export order, images before music. Index 3 is thus the first music record, which the
// check on Targets[3] relies on.
const std::vector<std::string> kTargets = {"a.jpg", "b.png", "c.gif", "歌.MP3", "e.wav"};

TEST_F(ExportTest, WritesEveryFileWithItsStoredTime) {
  TExportResult r = Run();
  EXPECT_EQ(r.FileCount, 5);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_FALSE(r.Error);
  EXPECT_TRUE(ui.Questions.empty());
  EXPECT_EQ(Entries(out), std::set<std::string>(kTargets.begin(), kTargets.end()));
  EXPECT_EQ(test::ReadFileBytes(out + "a.jpg"), Bytes("image a"));
  EXPECT_EQ(test::ReadFileBytes(out + "歌.MP3"), Bytes("track 1"));
  // Local time, seconds rounded down to even.
  EXPECT_EQ(MTime(out + "a.jpg"), *DateTimeToUnix(LocalTime(2006, 7, 8, 9, 5, 2)));
  EXPECT_EQ(MTime(out + "b.png"), *DateTimeToUnix(LocalTime(2010, 1, 2, 3, 4, 6)));
  // The odd second 59 drops to 58, while the even seconds of b.png and e.wav stay as stored.
  EXPECT_EQ(MTime(out + "c.gif"), *DateTimeToUnix(LocalTime(1999, 12, 31, 23, 59, 58)));
  EXPECT_EQ(MTime(out + "e.wav"), *DateTimeToUnix(LocalTime(2002, 3, 4, 5, 6, 8)));
  // The cursor is restored before the message, which names the folder with its '/'.
  EXPECT_EQ(ui.Log, (std::vector<std::string>{"busy", "idle", "done 5"}));
  EXPECT_EQ(ui.Completed, std::vector<std::string>{"5 个文件已被复制到 " + out});
}

TEST_F(ExportTest, AnsweringNoEveryTimeWritesNothingAndReportsNothing) {
  Prefill(kTargets);
  // One answer for each record, because No covers a single file. With fewer, the script would run
  // out and fall back to Yes, replacing the rest.
  ui.Answers.assign(5, A::No);
  TExportResult r = Run();
  EXPECT_EQ(r.FileCount, 0);
  ASSERT_EQ(ui.Questions.size(), 5u);
  // The question shows the full stored name, while the target path holds only its last part.
  EXPECT_EQ(ui.Questions[0], "文件 \"C:\\照片\\a.jpg\" 已存在，要覆盖吗？");
  EXPECT_EQ(ui.Targets[3], out + "歌.MP3");
  for (const auto& n : kTargets) EXPECT_EQ(test::ReadFileBytes(out + n), Bytes("old")) << n;
  // With no file written, the completion message is left out altogether.
  EXPECT_TRUE(ui.Completed.empty());
}

TEST_F(ExportTest, YesToAllStopsTheQuestionsForImagesAndMusic) {
  Prefill(kTargets);
  // The two No answers are there to be left unused. A second question would take one of them, and
  // the count would fall below 5.
  ui.Answers = {A::YesToAll, A::No, A::No};
  TExportResult r = Run();
  EXPECT_EQ(ui.Questions.size(), 1u);
  EXPECT_EQ(r.FileCount, 5);
  EXPECT_EQ(test::ReadFileBytes(out + "e.wav"), Bytes("track 2"));
}

// a.jpg is new and is written without a question, b.png exists and gets Cancel, and c.gif and both
// tracks are never reached. That leaves a count of 1 and still brings the completion message.
TEST_F(ExportTest, CancelStopsTheRunButReportsWhatWasWritten) {
  Prefill({"b.png"});
  ui.Answers = {A::Cancel};
  TExportResult r = Run();
  EXPECT_TRUE(r.Cancelled);
  EXPECT_EQ(r.FileCount, 1);
  EXPECT_EQ(Entries(out), (std::set<std::string>{"a.jpg", "b.png"}));
  EXPECT_EQ(test::ReadFileBytes(out + "b.png"), Bytes("old"));
  EXPECT_EQ(ui.Completed, std::vector<std::string>{"1 个文件已被复制到 " + out});
}

// Nothing exists beforehand. Both names are cut to same.jpg, so the file written for the first
// record is what makes the second one ask.
TEST_F(ExportTest, TwoRecordsWithTheSameFileNameAskAboutTheSecond) {
  schema.Images = {{"C:\\one\\same.jpg", 0, Bytes("first")},
                   {"D:/two/same.jpg", 0, Bytes("second")}};
  schema.Musics.clear();
  ui.Answers = {A::Yes};
  TExportResult r = Run();
  EXPECT_EQ(ui.Questions, std::vector<std::string>{"文件 \"D:/two/same.jpg\" 已存在，要覆盖吗？"});
  EXPECT_EQ(r.FileCount, 2);
  EXPECT_EQ(test::ReadFileBytes(out + "same.jpg"), Bytes("second"));
}

TEST_F(ExportTest, TimesOutsideTheDosRangeKeepTheWriteTime) {
  schema.Images = {{"early.jpg", LocalTime(1979, 12, 31, 23, 59, 58), Bytes("1")},
                   {"late.jpg", LocalTime(2108, 1, 1, 0, 0, 0), Bytes("2")},
                   {"none.jpg", 0, Bytes("3")},
                   {"first.jpg", LocalTime(1980, 1, 1, 0, 0, 1), Bytes("4")},
                   {"last.jpg", LocalTime(2107, 12, 31, 23, 59, 59), Bytes("5")}};
  schema.Musics.clear();
  // The margin of two seconds allows for file times that lag a little behind std::time.
  const time_t before = std::time(nullptr) - 2;
  EXPECT_EQ(Run().FileCount, 5);
  for (const char* n : {"early.jpg", "late.jpg", "none.jpg"})
    EXPECT_GE(MTime(out + n), before) << n;
  // The first and last years of the range, 1980 and 2107, are still applied, with the usual
  // rounding: second 1 becomes 0 and 59 becomes 58.
  EXPECT_EQ(MTime(out + "first.jpg"), *DateTimeToUnix(LocalTime(1980, 1, 1, 0, 0, 0)));
  EXPECT_EQ(MTime(out + "last.jpg"), *DateTimeToUnix(LocalTime(2107, 12, 31, 23, 59, 58)));
}

// A record without data is passed over before the check for an existing file. The old a.jpg and
// c.mp3 therefore raise no question, stay as they are and are not counted; only b.jpg is.
TEST_F(ExportTest, EmptyDataIsSkippedWithoutAQuestion) {
  schema.Images = {{"a.jpg", 0, {}}, {"b.jpg", 0, Bytes("b")}};
  schema.Musics = {{"c.mp3", 0, {}}};
  Prefill({"a.jpg", "c.mp3"});
  TExportResult r = Run();
  EXPECT_EQ(r.FileCount, 1);
  EXPECT_TRUE(ui.Questions.empty());
  EXPECT_EQ(test::ReadFileBytes(out + "a.jpg"), Bytes("old"));
}

TEST_F(ExportTest, StoredFoldersAreCutAwayAndNothingLandsOutside) {
  schema.Images = {{"..\\..\\x.jpg", LocalTime(2006, 1, 1, 0, 0, 0), Bytes("x")},
                   {"/etc/passwd", 0, Bytes("p")},
                   {"C:..\\y.jpg", 0, Bytes("y")},
                   {"a/b/../../z.jpg", 0, Bytes("z")}};
  schema.Musics.clear();
  // Taken before the run, so that a file written beside the target folder would show up as a
  // difference.
  const auto around = Entries(dir.Path());
  EXPECT_EQ(Run().FileCount, 4);
  EXPECT_EQ(Entries(out), (std::set<std::string>{"x.jpg", "passwd", "y.jpg", "z.jpg"}));
  EXPECT_EQ(test::ReadFileBytes(out + "passwd"), Bytes("p"));
  EXPECT_EQ(MTime(out + "x.jpg"), *DateTimeToUnix(LocalTime(2006, 1, 1, 0, 0, 0)));
  auto after = Entries(dir.Path());
  // Run puts the show itself into this folder. It is the first build of this test, hence the
  // number 1.
  after.erase("show1.exe");
  EXPECT_EQ(after, around);
}

// Each name is cut after its last separator, which leaves "", "." or "..", none of them usable as
// a file name. The run stops there: good.jpg stays and is reported, and never.jpg is not reached.
TEST_F(ExportTest, ANameThatCannotBeAFileEndsTheRun) {
  struct {
    const char* stored;
    const char* shownPart;
  } cases[] = {{"C:..", ".."}, {"..", ".."}, {"dir\\", ""}, {"x/.", "."}, {":", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TScriptedUi fresh;
    // A fresh recorder for each case, otherwise Completed would still hold the messages of the
    // cases before.
    std::swap(ui, fresh);
    // A new folder too, since a good.jpg left from the last case would raise a question.
    test::TTempDir target;
    out = AddBackslash(target.Path());
    schema.Images = {
        {"good.jpg", 0, Bytes("g")}, {c.stored, 0, Bytes("bad")}, {"never.jpg", 0, Bytes("n")}};
    TExportResult r = Run();
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(*r.Error, "不能创建文件 " + out + c.shownPart);
    EXPECT_EQ(r.FileCount, 1);
    EXPECT_EQ(Entries(out), std::set<std::string>{"good.jpg"});
    EXPECT_EQ(ui.Completed, std::vector<std::string>{"1 个文件已被复制到 " + out});
  }
}

TEST_F(ExportTest, ReplacingNeverWritesThroughALinkOrLeavesAPartialFile) {
  schema.Images = {{"link.jpg", 0, Bytes("new")}, {"sub", 0, Bytes("cannot")}};
  schema.Musics.clear();
  test::WriteFileBytes(dir.File("victim"), Bytes("keep"));
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), (out + "link.jpg").c_str()), 0);
  ASSERT_EQ(::mkdir((out + "sub").c_str(), 0755), 0);
  TExportResult r = Run();
  // Both the link and the folder count as existing files, and the empty script answers Yes to
  // each.
  EXPECT_EQ(ui.Questions.size(), 2u);
  EXPECT_EQ(test::ReadFileBytes(dir.File("victim")), Bytes("keep"));
  struct stat st;
  // lstat looks at the entry itself. stat would follow a link and report a regular file even if
  // the link were still there.
  ASSERT_EQ(::lstat((out + "link.jpg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(test::ReadFileBytes(out + "link.jpg"), Bytes("new"));
  // A folder in the way cannot be replaced; no temporary file is left behind.
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(*r.Error, "不能创建文件 " + out + "sub");
  EXPECT_EQ(Entries(out), (std::set<std::string>{"link.jpg", "sub"}));
}

TEST_F(ExportTest, FailuresOfTheRunAreReportedAfterTheCompletion) {
  // Images are exported before the music table is looked up, so three files are already written
  // when the table is found to be missing.
  schema.WithMusicTable = false;
  TExportResult r = Run();
  EXPECT_EQ(r.FileCount, 3);
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(*r.Error, "Table 'Musics' not found");
  EXPECT_EQ(ui.Log, (std::vector<std::string>{"busy", "idle", "done 3"}));

  // A folder that is not there: the first file cannot be created.
  TScriptedUi fresh;
  // Drops the record of the first run, so that Completed can be checked as empty below.
  std::swap(ui, fresh);
  out = dir.File("absent/");
  r = Run();
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(*r.Error, "不能创建文件 " + out + "a.jpg");
  EXPECT_TRUE(ui.Completed.empty());

  // A show that cannot be opened.
  r = ExportFiles(dir.File("missing.exe"), 1000, out, ui);
  EXPECT_EQ(*r.Error, "不能打开文件 " + dir.File("missing.exe"));
}

// A stop is added only where the text does not already end in one, be it "." or the full-width
// "。".
TEST(ExportTextTest, TheErrorBoxEndsTheMessageWithAFullStop) {
  EXPECT_EQ(ExportErrorText("不能创建文件 /a/b"), "不能创建文件 /a/b.");
  EXPECT_EQ(ExportErrorText("Table 'Musics' not found."), "Table 'Musics' not found.");
  EXPECT_EQ(ExportErrorText("访问被拒绝。"), "访问被拒绝。");
  EXPECT_EQ(CompletionText(12, "/home/u/"), "12 个文件已被复制到 /home/u/");
}

}  // namespace
}  // namespace qv
