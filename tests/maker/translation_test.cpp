// The maker in Chinese: the translation built into the program's resources is loaded for
// a Chinese desktop and reaches the menus, the window's title (the program's name
// included) and the settings, whose accessible names lose the "(&X)" mnemonics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QTranslator>

#include "maker/maker_app.h"
#include "maker/maker_window.h"

namespace qv::maker {
namespace {

TEST(MakerTranslation, ChineseDesktopGetsChineseTexts) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  {
    QTranslator qt, maker;
    SetUpMakerApplication(qt, maker);
    ASSERT_FALSE(maker.isEmpty()) << "no :/i18n/quorvex-maker_zh_CN.qm";
    EXPECT_EQ(QApplication::applicationDisplayName(), QString::fromUtf8("Quorvex 幻灯片制作"));
    {
      TMakerWindow window;
      QStringList menus;
      for (QAction* a : window.menuBar()->actions()) menus << a->text();
      EXPECT_EQ(menus.value(0), QString::fromUtf8("文件(&F)")) << menus.join('|').toStdString();
      EXPECT_TRUE(window.windowTitle().endsWith(QString::fromUtf8("— Quorvex 幻灯片制作")))
          << window.windowTitle().toStdString();
      auto* title = window.findChild<QLineEdit*>("Title");
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->accessibleName(), QString::fromUtf8("标题"));
    }
    QApplication::removeTranslator(&maker);
    QApplication::removeTranslator(&qt);
  }
  QLocale::setDefault(before);
  QApplication::setApplicationDisplayName(QString());
}

// Any other desktop gets English with its plural forms, not "1 picture(s)".
TEST(MakerTranslation, EnglishCountsAreSingularOrPlural) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    QTranslator qt, maker;
    SetUpMakerApplication(qt, maker);
    ASSERT_FALSE(maker.isEmpty()) << "no :/i18n/quorvex-maker_en.qm";
    const char* ctx = "qv::maker::TMakerWindow";
    EXPECT_EQ(QApplication::translate(ctx, "%n track(s)", nullptr, 1), "1 track");
    EXPECT_EQ(QApplication::translate(ctx, "%n track(s)", nullptr, 3), "3 tracks");
    EXPECT_EQ(QApplication::translate(ctx, "%n picture(s), %1", nullptr, 1).arg("2 MB"),
              "1 picture, 2 MB");
    EXPECT_EQ(QApplication::translate("qv::maker", "%n bytes", nullptr, 1), "1 byte");
    QApplication::removeTranslator(&maker);
    QApplication::removeTranslator(&qt);
  }
  QLocale::setDefault(before);
  QApplication::setApplicationDisplayName(QString());
}

}  // namespace
}  // namespace qv::maker
