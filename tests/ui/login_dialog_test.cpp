// The password prompt of encrypted shows: its look, and what each way out returns.
#include "ui/login_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qv {
namespace {

TEST(LoginDialog, LooksAsTheEngineAsks) {
  TLoginDialog d("show.bin");
  EXPECT_EQ(d.windowTitle(), "Database Login");
  EXPECT_EQ(d.size(), QSize(281, 154));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());  // not resizable
  EXPECT_EQ(d.DatabaseEdit()->text(), "show.bin");
  EXPECT_TRUE(d.DatabaseEdit()->isReadOnly());
  EXPECT_EQ(d.DatabaseEdit()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(d.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());
  QPushButton* ok = nullptr;
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == "&OK") ok = b;
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
}

// Types into the prompt once it is up, then leaves it with the given key.
std::optional<std::string> Answer(const QString& typed, Qt::Key key) {
  QTimer::singleShot(0, [typed, key] {
    auto* d = qobject_cast<TLoginDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    d->PasswordEdit()->insert(typed);  // as typed, also where no key produces it
    QTest::keyClick(d->PasswordEdit(), key);
  });
  return AskDatabasePassword("/some/folder/我的相册");
}

TEST(LoginDialog, EnterGivesTheTypedTextAndEscapeGivesNothing) {
  EXPECT_EQ(Answer("secret 密码", Qt::Key_Return), std::optional<std::string>("secret 密码"));
  EXPECT_EQ(Answer("", Qt::Key_Return), std::optional<std::string>(""));
  EXPECT_EQ(Answer("typed", Qt::Key_Escape), std::nullopt);
}

}  // namespace
}  // namespace qv
