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

}  // namespace
}  // namespace qv::maker
