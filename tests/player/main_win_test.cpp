// The start page built from a show: the layout the settings choose, the memo that
// follows the right panel, the keys, the title, the preview and the start-up outcome.
#include "player/main_win.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <fstream>

#include "player/player_test_support.h"
#include "support/show_fixture.h"
#include "ui/image_view.h"
#include "ui/message_box.h"

namespace qv {
namespace {

// Builds the start page over a generated one-image show and checks its layout, keys, titles,
// preview and start-up result. Open encodes the given settings into a show file in the test's own
// folder and constructs the page from that file, so every setting passes through the stored record
// before it reaches a widget. Tests that read visibility or geometry, or send keys, first show the
// window and wait until it is exposed. The export test replaces the page's two folder hooks, so no
// folder picker or file manager is needed.
class MainWinTest : public ::testing::Test {
 protected:
  // A start page over a show made of these settings (and this preview picture).
  std::unique_ptr<TMainWin> Open(const TSSExeSettings& s, TBytes thumbnail = {}) {
    test::TShowSpec showSpec;
    showSpec.SettingData = WriteSettingsRecord(s);
    showSpec.Thumbnail = std::move(thumbnail);
    // The content is not a real picture, so a page that tried to decode the show's images at
    // start-up would have nothing usable.
    showSpec.Images.push_back(test::TStoredFile{"a.jpg", 0, test::Bytes("not decoded here")});
    test::WriteShow(Dir.File("show"), showSpec);
    return std::make_unique<TMainWin>(Dir.File("show"));
  }

  test::TTempFolder Dir;
};

TSSExeSettings WithDescription(const std::string& d, bool view = true, bool exp = true) {
  TSSExeSettings s;
  s.SS_StartupPage = true;
  s.SS_Description = d;
  s.SS_ViewButton = view;
  s.SS_ExportButton = exp;
  return s;
}

TEST_F(MainWinTest, ButtonsAndWindowFollowTheSettings) {
  struct Case {
    const char* description;
    bool view, exp;
    int play, viewLeft, exportLeft;  // left edges; -1 hidden
  };
  // Play is present in each row and the other buttons move it. Alone it sits at 126; with one
  // companion it moves to 64 and the companion takes 163, whichever it is; with both, the left
  // edges are 17, 103 and 201. The description has no influence on these positions.
  const Case cases[] = {
      {"", false, false, 126, -1, -1},
      {"", true, false, 64, 163, -1},
      {"有说明", false, true, 64, -1, 163},
      {"有说明", true, true, 17, 103, 201},
      // Spaces and line breaks only count as no description.
      {"  \r\n\t ", true, true, 17, 103, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("description '") + c.description + "' view " + std::to_string(c.view) +
                 " export " + std::to_string(c.exp));
    auto w = Open(WithDescription(c.description, c.view, c.exp));
    ASSERT_EQ(w->StartupResult(), TStartupResult::Ok);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(w->BntPlay->isVisible());
    EXPECT_EQ(w->BntPlay->geometry(), QRect(c.play, 196, 67, 27));
    EXPECT_EQ(w->BntView->isVisible(), c.viewLeft >= 0);
    if (c.viewLeft >= 0) {
      EXPECT_EQ(w->BntView->geometry(), QRect(c.viewLeft, 196, 80, 27));
    }
    EXPECT_EQ(w->BntExport->isVisible(), c.exportLeft >= 0);
    if (c.exportLeft >= 0) {
      EXPECT_EQ(w->BntExport->geometry(), QRect(c.exportLeft, 196, 79, 27));
    }
    EXPECT_EQ(w->Panel1->geometry(), QRect(0, 0, 299, 227));
    EXPECT_EQ(w->ImageView->geometry(), QRect(6, 9, 293, 180));

    const bool described =
        std::string(c.description).find_first_not_of(" \r\n\t") != std::string::npos;
    EXPECT_EQ(w->Memo1->isVisible(), described);
    if (described) {
      EXPECT_EQ(w->size(), QSize(642, 227));
      // Differing limits mean the user can resize the window, unlike the fixed one without a
      // description.
      EXPECT_NE(w->minimumSize(), w->maximumSize());
      EXPECT_EQ(w->Memo1->toPlainText().trimmed(), QString(c.description).trimmed());
    } else {
      // Fixed, 301 pixels wide, and no maximize box.
      EXPECT_EQ(w->size(), QSize(301, 227));
      EXPECT_EQ(w->minimumSize(), w->maximumSize());
      EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    }
  }
}

TEST_F(MainWinTest, MemoFollowsTheRightPanelButNeverBelowFortyPixels) {
  auto w = Open(WithDescription("第一行\r\n第二行\r第三行\n"));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // CR LF, a lone CR and a lone LF each become one line break, and the trailing break is kept.
  EXPECT_EQ(w->Memo1->toPlainText(), "第一行\n第二行\n第三行\n");
  struct Case {
    QSize window;
    QRect memo;
  };
  // The right panel gets the window width less 299, and the memo is 7 narrower and 10 lower than
  // that panel, with 40 as the floor for both. At 900 x 400 the panel is 601 wide, giving 594 x
  // 390. At 340 x 45 the sums give 34 x 35, so both sides are raised to 40.
  const Case cases[] = {
      {{642, 227}, {2, 5, 336, 217}},
      {{900, 400}, {2, 5, 594, 390}},
      {{340, 45}, {2, 5, 40, 40}},  // right panel 41 x 45
  };
  for (const Case& c : cases) {
    w->resize(c.window);
    // Lets pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Panel2->geometry(), QRect(299, 0, c.window.width() - 299, c.window.height()));
    EXPECT_EQ(w->Memo1->geometry(), c.memo) << c.window.width() << "x" << c.window.height();
  }
}

TEST_F(MainWinTest, EscapeClosesEvenFromTheMemo) {
  for (bool described : {false, true}) {
    auto w = Open(WithDescription(described ? "说明" : ""));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // With a description the key goes to the memo, which must not swallow it; without one the
    // window receives it directly.
    QWidget* target = described ? static_cast<QWidget*>(w->Memo1) : w.get();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible()) << "described " << described;
  }
}

TEST_F(MainWinTest, CtrlAAloneSelectsTheMemo) {
  auto w = Open(WithDescription("一些文字\r\nsome text"));
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->Memo1->setFocus();
  // The combinations that must not select come first, since a selection left by plain Ctrl+A would
  // make their checks fail.
  QTest::keyClick(w->Memo1, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(w->Memo1->textCursor().hasSelection());
  QTest::keyClick(w->Memo1, Qt::Key_A, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_FALSE(w->Memo1->textCursor().hasSelection());
  QTest::keyClick(w->Memo1, Qt::Key_A, Qt::ControlModifier);
  // Only lengths are compared, because selectedText marks a line break with U+2029 where
  // toPlainText uses a newline.
  EXPECT_EQ(w->Memo1->textCursor().selectedText().size(), w->Memo1->toPlainText().size());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWinTest, CaptionBecomesWindowAndApplicationTitle) {
  TSSExeSettings s = WithDescription("");
  s.SS_Caption = "我的相册";
  auto w = Open(s);
  EXPECT_EQ(w->windowTitle(), "我的相册");
  EXPECT_EQ(ApplicationTitle(), "我的相册");
  // Qt appends its display name to every window's title: the dialogs keep their own.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

  s.SS_Caption.clear();
  // The new page is built, and the show file rewritten, while the previous page still exists; the
  // assignment destroys the old one afterwards. An empty caption must also replace the application
  // title set by the first page.
  w = Open(s);
  EXPECT_EQ(w->windowTitle(), "Quorvex 幻灯播放");
  EXPECT_EQ(ApplicationTitle(), "Quorvex 幻灯播放");
}

TEST_F(MainWinTest, PreviewShowsTheThumbnailAndStaysBlankWhenItIsBroken) {
  TBytes jpeg = test::ReadFileBytes(std::string(QV_TEST_DATA) + "/pictures/canon_ixus_v3.jpg");
  auto w = Open(WithDescription(""), jpeg);
  // This is the width of the loaded picture, not of the 293-pixel-wide control.
  EXPECT_EQ(w->ImageView->PictureWidth(), 614);

  // Keeps only the first 200 bytes, so the preview cannot be decoded in full. The page must still
  // start with Ok.
  TBytes broken(jpeg.begin(), jpeg.begin() + 200);
  w = Open(WithDescription(""), broken);
  EXPECT_EQ(w->StartupResult(), TStartupResult::Ok);
  EXPECT_LE(w->ImageView->PictureWidth(), 1);
}

TEST_F(MainWinTest, StartupOutcome) {
  // Nothing appended: no package.
  std::ofstream(Dir.File("bare")) << std::string(4000, 'x');
  EXPECT_EQ(TMainWin(Dir.File("bare")).StartupResult(), TStartupResult::PackageDamaged);
  EXPECT_EQ(TMainWin(Dir.File("missing")).StartupResult(), TStartupResult::PackageDamaged);

  // A package whose settings record is missing or does not decode.
  test::TShowSpec showSpec;
  // The package itself is present here, unlike in the bare file above, so start-up gets past it
  // and stops at the settings.
  showSpec.SettingData.reset();
  test::WriteShow(Dir.File("norecord"), showSpec);
  TMainWin noRecord(Dir.File("norecord"));
  EXPECT_EQ(noRecord.StartupResult(), TStartupResult::SettingsUnreadable);
  // Settings is null after this failure, so code that uses it has to look at StartupResult first.
  EXPECT_EQ(noRecord.Session.Settings(), nullptr);
  showSpec.SettingData = test::Bytes("TPF0 broken");
  test::WriteShow(Dir.File("garbage"), showSpec);
  EXPECT_EQ(TMainWin(Dir.File("garbage")).StartupResult(), TStartupResult::SettingsUnreadable);

  TSSExeSettings s = WithDescription("");
  s.SS_DelayTime = 7;
  auto w = Open(s);
  ASSERT_EQ(w->StartupResult(), TStartupResult::Ok);
  EXPECT_EQ(w->Session.Settings()->SS_DelayTime, 7);
  // Compares pointers: the catalogue and the session must share one settings object, not hold
  // equal copies.
  EXPECT_EQ(w->Session.Catalogue().Settings(), w->Session.Settings());
  EXPECT_GT(w->Session.Catalogue().Package().StartOffset, 0);
  EXPECT_EQ(w->Session.Catalogue().Package().DatabaseFile, w->Session.Startup().DatabaseFile);
  EXPECT_FALSE(w->Session.Startup().TempParent.empty());
}

TEST_F(MainWinTest, ExportButtonDoesNothingWithoutAnExistingFolder) {
  auto w = Open(WithDescription(""));
  QStringList opened;
  w->OpenFolder = [&](const QString& f) { opened << f; };
  // No answers are queued because the two refused choices must raise no box. The completion
  // message of the last export is closed by the driver's fallback, a click on the first button.
  test::TBoxDriver boxes({});
  for (QString chosen : {QString(), QString::fromStdString(Dir.File("nowhere"))}) {
    // The hook refers to the loop variable, so it is valid only within this pass; it is replaced
    // before the click that follows the loop.
    w->ChooseExportFolder = [&] { return chosen; };
    w->BntExportClick();
  }
  EXPECT_TRUE(boxes.Seen.empty());
  // An existing folder gets the show's one image and the completion message.
  std::filesystem::create_directory(Dir.File("out"));
  w->ChooseExportFolder = [&] { return QString::fromStdString(Dir.File("out")); };
  w->BntExportClick();
  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_TRUE(boxes.Seen[0].Text.startsWith("1 "));
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace qv
