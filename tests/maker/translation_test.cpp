// The maker's languages: on a Chinese desktop the translation built into the program's
// resources reaches the menus, the window's title (the program's name included), the
// toolbar and the settings (the toolbar's texts and the accessible names without the
// "(&X)" mnemonics); any other desktop gets English with its counts in the singular or
// plural, not "1 picture(s)".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTranslator>
#include <filesystem>
#include <fstream>

#include "maker/maker_app.h"
#include "maker/maker_window.h"
#include "maker/motion_dialog.h"
#include "maker/music_list_model.h"
#include "maker/video_export_dialog.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"

namespace qv::maker {
namespace {

// The maker set up as on a desktop in one language; everything is put back afterwards.
class TDesktopLanguage {
 public:
  explicit TDesktopLanguage(const QLocale& locale) {
    QLocale::setDefault(locale);
    SetUpMakerApplication(FQt, FMaker);
  }
  ~TDesktopLanguage() {
    QApplication::removeTranslator(&FMaker);
    QApplication::removeTranslator(&FQt);
    QLocale::setDefault(FBefore);
    QApplication::setApplicationDisplayName(QString());
  }
  bool MakerTextsLoaded() const { return !FMaker.isEmpty(); }

 private:
  QLocale FBefore;
  QTranslator FQt, FMaker;
};

TEST(MakerTranslation, ChineseDesktopGetsChineseTexts) {
  TDesktopLanguage chinese(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_TRUE(chinese.MakerTextsLoaded()) << "no :/i18n/quorvex-maker_zh_CN.qm";
  EXPECT_EQ(QApplication::applicationDisplayName(), QString::fromUtf8("Quorvex 幻灯片制作"));
  TMakerWindow window;
  QStringList menus;
  for (QAction* a : window.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus.value(0), QString::fromUtf8("文件(&F)")) << menus.join('|').toStdString();
  EXPECT_TRUE(window.windowTitle().endsWith(QString::fromUtf8("— Quorvex 幻灯片制作")))
      << window.windowTitle().toStdString();
  // The toolbar shows the action's text without its mnemonic group.
  auto* tools = window.findChild<QToolBar*>();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->actions().value(0)->iconText(), QString::fromUtf8("新建"));
  auto* title = window.findChild<QLineEdit*>("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->accessibleName(), QString::fromUtf8("标题"));
}

// A refused password reaches the user by its kind, in Chinese: a project taking a
// picture from an encrypted show whose password the maker does not have (one no other
// test gives the session).
TEST(MakerTranslation, ARefusedPasswordIsSaidInChinese) {
  TDesktopLanguage chinese(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_TRUE(chinese.MakerTextsLoaded());
  test::TTempDir dir;
  const std::string player = dir.File("player"), locked = dir.File("locked");
  std::ofstream(player, std::ios::binary) << std::string(3000, '\x7f');
  const std::string pic = std::string(QV_TEST_DATA) + "/pictures/canon_ixus_v3.jpg";
  ASSERT_EQ(test::RunPack({"build", "--out", locked, "--thin", "--player", player, "--password",
                           "only-this-test-knows", pic})
                .Status,
            0);
  const std::string project = dir.File("p.qvproj");
  std::ofstream(project) << R"({"pictures": [{"show": ")" << locked
                         << R"(", "record": 0, "name": "a.jpg"}]})";
  TMakerWindow window;
  window.Player = player;
  window.ForceThin = true;
  window.MusicModel()->ReadDurations = false;
  std::vector<QString> errors;
  window.ReportError = [&](const QString& title, const QString& text) {
    errors.push_back(title + ": " + text);
  };
  window.OfferMadeShow = [](const QString&, const QString&) { ADD_FAILURE() << "made"; };
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(project)));
  ASSERT_TRUE(window.MakeShowTo(QString::fromStdString(dir.File("new"))));
  window.MakeJob()->Wait();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            QString::fromUtf8(
                "制作幻灯片: 无法制作幻灯片 new：%1：访问被拒绝：该幻灯片的密码错误或未提供。")
                .arg(QString::fromStdString(locked)))
      << errors[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir.File("new")));
}

// Export video…: the action, the choices dialog and every text of the export's
// progress, end and failures have their Chinese words.
TEST(MakerTranslation, TheVideoExportIsInChinese) {
  TDesktopLanguage chinese(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_TRUE(chinese.MakerTextsLoaded());
  TMakerWindow window;
  QStringList exportActions;
  for (QAction* a : window.findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E)) exportActions << a->text();
  EXPECT_EQ(exportActions, QStringList{QString::fromUtf8("导出视频(&E)…")});

  TVideoExportDialog dialog(83'000, false);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("导出视频"));
  QStringList presets;
  for (QRadioButton* b : dialog.findChildren<QRadioButton*>()) presets << b->text();
  EXPECT_EQ(presets, QStringList({QString::fromUtf8("手机和网页 — 1080p MP4"),
                                  QString::fromUtf8("电视 — 2160p MP4"),
                                  QString::fromUtf8("小文件 — 720p MP4"), "WebM"}));
  EXPECT_TRUE(dialog.SizeLabel()->text().startsWith(QString::fromUtf8("约 ")));

  const char* runnerTexts[] = {
      "Export video",
      "Save video",
      "Preparing %1",
      "Frame %1 of %2",
      "Time left: %1",
      "Time left: estimating…",
      "Progress of the video",
      "Video made",
      "The video %1 was made: %2, %3.",
      "Play the video",
      "Show the video in its folder",
      "No video player opened %1.",
      "There is no picture to make a video of.",
      "The video cannot be written in %1: the folder is missing or cannot be written to.",
      "The video %1 could not be made: %2",
      "MP4 video (*.mp4)",
      "WebM video (*.webm)",
  };
  for (const char* text : runnerTexts) {
    const QString zh = QApplication::translate("qv::maker::TVideoExportRunner", text);
    EXPECT_NE(zh, QString::fromUtf8(text)) << text;
    EXPECT_FALSE(zh.isEmpty()) << text;
  }
}

// Pan and zoom: the Playing tab's choice, Set motion… and its dialog in Chinese.
TEST(MakerTranslation, PanAndZoomIsInChinese) {
  TDesktopLanguage chinese(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_TRUE(chinese.MakerTextsLoaded());
  TMakerWindow window;
  auto* motion = window.findChild<QComboBox*>("Motion");
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->itemText(0), QString::fromUtf8("关闭"));
  EXPECT_EQ(motion->itemText(1), QString::fromUtf8("轻缓平移和缩放"));
  EXPECT_EQ(motion->accessibleName(), QString::fromUtf8("运动"));
  QStringList setMotion;
  for (QAction* a : window.findChildren<QAction*>())
    if (a->text().startsWith(QString::fromUtf8("设置运动"))) setMotion << a->text();
  EXPECT_EQ(setMotion, QStringList{QString::fromUtf8("设置运动(&M)…")});

  TMotionDialog dialog(QImage(), std::nullopt, TSlideMotion(), 5000);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("设置运动"));
  EXPECT_EQ(dialog.PlayButton()->text(), QString::fromUtf8("播放(&P)"));
  EXPECT_EQ(dialog.AutomaticButton()->text(), QString::fromUtf8("自动(&A)"));
  for (const char* text : {"Start", "End"})
    EXPECT_NE(QApplication::translate("qv::maker::TMotionCanvas", text), QString::fromUtf8(text));
}

TEST(MakerTranslation, EnglishCountsAreSingularOrPlural) {
  TDesktopLanguage german(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_TRUE(german.MakerTextsLoaded()) << "no :/i18n/quorvex-maker_en.qm";
  const char* ctx = "qv::maker::TMakerWindow";
  EXPECT_EQ(QApplication::translate(ctx, "%n track(s)", nullptr, 1), "1 track");
  EXPECT_EQ(QApplication::translate(ctx, "%n track(s)", nullptr, 3), "3 tracks");
  EXPECT_EQ(QApplication::translate(ctx, "%n picture(s), %1", nullptr, 1).arg("2 MB"),
            "1 picture, 2 MB");
  EXPECT_EQ(QApplication::translate("qv::maker", "%n bytes", nullptr, 1), "1 byte");
}

}  // namespace
}  // namespace qv::maker
