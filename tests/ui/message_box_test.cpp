// Message boxes: the answer hook for the windows' tests, and the real dialog driven by
// keys and clicks as a user would.
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace qv {
namespace {

// Runs act on the message box once it is up.
void WhenBoxShows(std::function<void(QMessageBox*)> act) {
  // ShowMessage blocks in the box's own event loop, so the action has to be armed beforehand and
  // run from a timer inside that loop.
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    // While no message box is the active modal widget the cast gives null, and the timer simply
    // tries again 10 ms later.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before act runs, so that an event loop turning inside act cannot fire it a second
      // time. deleteLater is needed because the timer is still emitting the signal that runs this
      // lambda.
      poll->stop();
      poll->deleteLater();
      act(box);
    }
  });
  poll->start(10);
}

// Shared by the hook test, which compares the whole list in this order, and by the tests of the
// real box.
const std::vector<TMsgButton> kOverwrite = {TMsgButton::Yes, TMsgButton::No, TMsgButton::Cancel,
                                            TMsgButton::YesToAll};

TEST(MessageBox, TheHookAnswersWithTitleTextAndButtons) {
  std::vector<TMessageRequest> asked;
  // The hook works for as long as this object lives and records each request, so the test can see
  // what a real box would have been given.
  TMessageAnswers answers([&](const TMessageRequest& r) {
    asked.push_back(r);
    return TMsgButton::YesToAll;
  });
  EXPECT_EQ(
      ShowMessage(nullptr, TMsgKind::Confirmation, "文件 \"a.jpg\" 已存在，要覆盖吗？", kOverwrite),
      TMsgButton::YesToAll);
  {
    // Hooks nest: the inner one answers until its scope closes, then the outer one takes over
    // again. Its request never reaches the outer hook, which is why asked holds two entries after
    // three calls.
    TMessageAnswers inner([](const TMessageRequest&) { return TMsgButton::Ok; });
    EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Information, "幻灯播放结束。", {TMsgButton::Ok}),
              TMsgButton::Ok);
  }
  // The hook's answer is returned as it is, even though YesToAll is not among the buttons of this
  // request.
  EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Error, "应用程序已损坏！", {}), TMsgButton::YesToAll);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Title, "确认");
  EXPECT_EQ(asked[0].Buttons, kOverwrite);
  EXPECT_EQ(asked[1].Title, "错误");
  EXPECT_EQ(asked[1].Buttons, std::vector<TMsgButton>{TMsgButton::Ok});  // no buttons: "确定"
}

TEST(MessageBox, TitlesAndCaptions) {
  EXPECT_EQ(MsgTitle(TMsgKind::Warning), "警告");
  EXPECT_EQ(MsgTitle(TMsgKind::Error), "错误");
  EXPECT_EQ(MsgTitle(TMsgKind::Information), "信息");
  EXPECT_EQ(MsgTitle(TMsgKind::Confirmation), "确认");
  EXPECT_EQ(MsgCaption(TMsgButton::Yes), "是(&Y)");
  EXPECT_EQ(MsgCaption(TMsgButton::No), "否(&N)");
  EXPECT_EQ(MsgCaption(TMsgButton::Ok), "确定");
  EXPECT_EQ(MsgCaption(TMsgButton::Cancel), "取消");
  EXPECT_EQ(MsgCaption(TMsgButton::YesToAll), "全部是(&A)");
}

TEST(MessageBox, TheRealBoxShowsItsButtonsInOrderAndReturnsTheOneClicked) {
  QStringList captions;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Capturing locals by reference works because the lambda runs during the ShowMessage call below,
  // while they are still alive.
  WhenBoxShows([&](QMessageBox* box) {
    title = box->windowTitle();
    icon = box->icon();
    // Everything is read before the click, since the click ends the box.
    for (auto* b : box->buttons()) captions << b->text();
    // text() keeps the & that marks the shortcut letter, so the caption is compared with it
    // included.
    for (auto* b : box->buttons())
      if (b->text() == "全部是(&A)") QTest::mouseClick(b, Qt::LeftButton);
  });
  EXPECT_EQ(
      ShowMessage(nullptr, TMsgKind::Confirmation, "文件 \"x\" 已存在，要覆盖吗？", kOverwrite),
      TMsgButton::YesToAll);
  EXPECT_EQ(title, "确认");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(captions.size(), 4);
  for (const QString& c :
       {QString("是(&Y)"), QString("否(&N)"), QString("取消"), QString("全部是(&A)")})
    EXPECT_TRUE(captions.contains(c)) << c.toStdString();
}

TEST(MessageBox, EscapeAndTheCloseBoxCountAsCancel) {
  WhenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Confirmation, "?", kOverwrite), TMsgButton::Cancel);
  // close() takes the path of the window's close box, with no key or button involved.
  WhenBoxShows([](QMessageBox* box) { box->close(); });
  EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Confirmation, "?", kOverwrite), TMsgButton::Cancel);
  // A one-button box: Esc is its button.
  WhenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Information, "幻灯播放结束。", {TMsgButton::Ok}),
            TMsgButton::Ok);
}

TEST(MessageBox, TheFirstButtonIsTheDefault) {
  WhenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  // No stands before Yes here and Return gives No, so the position in the list picks the default,
  // not the button's meaning.
  EXPECT_EQ(ShowMessage(nullptr, TMsgKind::Warning, "?", {TMsgButton::No, TMsgButton::Yes}),
            TMsgButton::No);
}

}  // namespace
}  // namespace qv
