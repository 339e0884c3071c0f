// The export's dialogs driven as a user answers them, through the real export run:
// the overwrite question and its four answers, the completion message and the folder
// it opens, the error box, and the cursor during the run.
#include "player/export_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "player/player_test_support.h"
#include "support/show_fixture.h"
#include "ui/message_box.h"

namespace qv {
namespace {

using test::TBoxDriver;

// Runs the real export over a small generated show of three images and two music files and checks
// what the user meets on the way. Each test queues its answers in a TBoxDriver before calling Run,
// because a timer clicks the boxes while the export is still inside that call. Afterwards the
// tests compare the recorded boxes, the files in the target folder and the folder names handed to
// the opener.
const QString kYes = "是(&Y)", kNo = "否(&N)", kCancel = "取消", kAll = "全部是(&A)";

class ExportDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetApplicationTitle("我的相册");
    test::TShowSpec showSpec;
    // Each file's content is its own stored name, so Content can tell an exported file from an
    // "old" one. The first name carries a full path: the question quotes it whole, while the
    // exported file is just a.jpg.
    for (const char* n : {"C:\\photos\\a.jpg", "b.jpg", "c.jpg"})
      showSpec.Images.push_back({n, test::LocalTime(2020, 5, 1, 10, 0, 0), test::Bytes(n)});
    for (const char* n : {"x.mp3", "y.mp3"})
      showSpec.Musics.push_back({n, test::LocalTime(2021, 1, 2, 3, 4, 6), test::Bytes(n)});
    Offset = test::WriteShow(Dir.File("show"), showSpec);
    Target = Dir.File("out");
    std::filesystem::create_directory(Target);
  }

  TExportResult Run() {
    // The last argument stands in for opening a folder, so the test only collects the names.
    return RunExport(nullptr, Dir.File("show"), Offset, QString::fromStdString(Target),
                     [this](const QString& f) { Opened << f; });
  }
  // Opening the stream truncates the file, so this also resets one that an earlier table case has
  // exported.
  void Touch(const char* name) { std::ofstream(Target + "/" + name) << "old"; }
  std::string Content(const char* name) {
    std::ifstream in(Target + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TTempFolder Dir;
  int32_t Offset = 0;
  std::string Target;
  QStringList Opened;
};

TEST_F(ExportDialogsTest, FreshFolderGetsEveryFileThenTheMessageThenTheFolderOpens) {
  TBoxDriver boxes({"确定"});
  TExportResult r = Run();
  EXPECT_EQ(r.FileCount, 5);
  ASSERT_EQ(boxes.Seen.size(), 1u);
  const test::TSeenBox& done = boxes.Seen[0];
  EXPECT_EQ(done.Title, "信息");
  EXPECT_EQ(done.Icon, QMessageBox::Information);
  EXPECT_EQ(done.Text, QString::fromStdString("5 个文件已被复制到 " + Target + "/"));
  EXPECT_EQ(done.Buttons, QStringList{"确定"});
  EXPECT_FALSE(done.BusyCursor);
  EXPECT_EQ(Opened, QStringList{QString::fromStdString(Target + "/")});
  EXPECT_EQ(Content("a.jpg"), "C:\\photos\\a.jpg");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportDialogsTest, QuestionShowsStoredNameAndFourButtonsWithTheNormalCursor) {
  Touch("a.jpg");
  TBoxDriver boxes({kNo, "确定"});
  Run();
  ASSERT_EQ(boxes.Seen.size(), 2u);
  const test::TSeenBox& q = boxes.Seen[0];
  EXPECT_EQ(q.Title, "确认");
  EXPECT_EQ(q.Icon, QMessageBox::Question);
  EXPECT_EQ(q.Text, "文件 \"C:\\photos\\a.jpg\" 已存在，要覆盖吗？");
  EXPECT_EQ(q.Buttons, (QStringList{kYes, kNo, kCancel, kAll}));
  EXPECT_FALSE(q.BusyCursor);
  EXPECT_EQ(boxes.Seen[1].Text.left(2), "4 ");
  EXPECT_EQ(Content("a.jpg"), "old");
}

TEST_F(ExportDialogsTest, AnswersToExistingFiles) {
  struct Case {
    const char* name;
    // One answer per expected question, plus a final "确定" for the completion message when at least
    // one file was written.
    std::vector<QString> answers;
    int64_t written;
    size_t questions;
    bool opened;
  };
  // Every target exists already.
  const Case cases[] = {
      {"no to each: nothing written, no message", {kNo, kNo, kNo, kNo, kNo}, 0, 5, false},
      {"yes to each", {kYes, kYes, kYes, kYes, kYes, "确定"}, 5, 5, true},
      {"yes to all on the first: no more questions, music included", {kAll, "确定"}, 5, 1, true},
      {"cancel on the first stops images and music", {kCancel}, 0, 1, false},
      {"yes, then cancel: one file reported", {kYes, kCancel, "确定"}, 1, 2, true},
      {"Escape counts as cancel", {kYes, "<Esc>", "确定"}, 1, 2, true},
      {"the close box counts as cancel", {"<Close>"}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "x.mp3", "y.mp3"}) Touch(n);
    Opened.clear();
    // A new driver for each case keeps recorded boxes and unused answers from leaking into the
    // next one.
    TBoxDriver boxes(c.answers);
    TExportResult r = Run();
    EXPECT_EQ(r.FileCount, c.written);
    size_t questions = 0;
    for (const auto& b : boxes.Seen) questions += b.Title == "确认";
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(boxes.Seen.size(), c.questions + (c.opened ? 1 : 0));
    EXPECT_EQ(Opened.size(), c.opened ? 1 : 0);
    // The first music file shows how far the run got: it is replaced only in the cases that write
    // all five files, and stays "old" after a refusal or a cancel among the images.
    EXPECT_EQ(Content("x.mp3"), c.written == 5 ? "x.mp3" : "old");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(ExportDialogsTest, FailureShowsTheErrorBoxAfterTheMessage) {
  // A folder in the place of the second image cannot be replaced by a file.
  std::filesystem::create_directory(Target + "/b.jpg");
  // a.jpg is new and raises no question, so kYes answers the one for b.jpg and the two "确定" close
  // the completion message and the error box. The count of 1 shows that c.jpg and the music were
  // not copied after the failure.
  TBoxDriver boxes({kYes, "确定", "确定"});
  TExportResult r = Run();
  ASSERT_TRUE(r.Error.has_value());
  ASSERT_EQ(boxes.Seen.size(), 3u);
  EXPECT_EQ(boxes.Seen[1].Text.left(2), "1 ");  // the completion message comes first
  const test::TSeenBox& err = boxes.Seen[2];
  EXPECT_EQ(err.Title, "我的相册");
  EXPECT_EQ(err.Icon, QMessageBox::Critical);
  EXPECT_EQ(err.Text, QString::fromStdString(ExportErrorText(*r.Error)));
  EXPECT_TRUE(err.Text.endsWith(".") || err.Text.endsWith("。"));
  EXPECT_EQ(err.Buttons, QStringList{"确定"});
  EXPECT_FALSE(err.BusyCursor);
  EXPECT_EQ(Opened.size(), 1);
}

}  // namespace
}  // namespace qv
