/*
 * Shows message boxes with Chinese titles and captions and returns the button chosen. ShowMessage
 * first builds a request; if a hook is installed, the hook answers it and no box opens.
 * TMessageAnswers installs a hook for its own lifetime and then puts the previous one back, so
 * nested objects must be destroyed in reverse order of creation. The hook and the application
 * title are shared by the whole process and have no lock.
 */
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace qv {
namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
TMessageAnswers::THook& Hook() {
  static TMessageAnswers::THook hook;
  return hook;
}

QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Warning:
      return QMessageBox::Warning;
    case TMsgKind::Error:
      return QMessageBox::Critical;
    case TMsgKind::Information:
      return QMessageBox::Information;
    case TMsgKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

namespace {
QString& ApplicationTitleText() {
  static QString title;
  return title;
}
}  // namespace

void SetApplicationTitle(const QString& title) {
  ApplicationTitleText() = title;
}

QString ApplicationTitle() {
  return ApplicationTitleText();
}

QString MsgTitle(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Warning:
      return QStringLiteral("警告");
    case TMsgKind::Error:
      return QStringLiteral("错误");
    case TMsgKind::Information:
      return QStringLiteral("信息");
    case TMsgKind::Confirmation:
      return QStringLiteral("确认");
  }
  return QString();
}

QString MsgCaption(TMsgButton button) {
  switch (button) {
    case TMsgButton::Yes:
      return QStringLiteral("是(&Y)");
    case TMsgButton::No:
      return QStringLiteral("否(&N)");
    case TMsgButton::Ok:
      return QStringLiteral("确定");
    case TMsgButton::Cancel:
      return QStringLiteral("取消");
    case TMsgButton::YesToAll:
      return QStringLiteral("全部是(&A)");
    case TMsgButton::None:
      break;
  }
  return QString();
}

TMsgButton ShowMessage(QWidget* parent, TMsgKind kind, const QString& text,
                       const std::vector<TMsgButton>& buttons) {
  TMessageRequest request{kind, MsgTitle(kind), text, buttons};
  // Filled in before the hook is asked, so it sees the same buttons as a user would; it also keeps
  // made.front() below valid.
  if (request.Buttons.empty()) request.Buttons.push_back(TMsgButton::Ok);
  if (Hook()) return Hook()(request);

  QMessageBox box(IconOf(kind), request.Title, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);  // file names and messages are shown as they are
  std::vector<std::pair<QAbstractButton*, TMsgButton>> made;
  QAbstractButton* escape = nullptr;
  QAbstractButton* no = nullptr;
  for (TMsgButton b : request.Buttons) {
    // One role for every button: Qt lays out buttons of different roles in the
    // platform's order, which would move "全部是(&A)" next to "是(&Y)".
    QPushButton* button = box.addButton(MsgCaption(b), QMessageBox::ActionRole);
    made.emplace_back(button, b);
    if (b == TMsgButton::Cancel) escape = button;
    if (b == TMsgButton::No && !no) no = button;
  }
  // The caller's order decides what Enter does: the first button listed is the default.
  box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
  // Esc and the close box: "取消" when there is one; otherwise the lone button, or
  // "否(&N)".
  if (!escape) escape = made.size() == 1 ? made.front().first : no;
  // With only Yes and YesToAll there is no candidate, and the handling of Esc is left to Qt.
  if (escape) box.setEscapeButton(escape);
  box.exec();
  // Matched by pointer below, because all buttons share one role; the box owns them and lives
  // until the return.
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, answer] : made)
    if (button == clicked) return answer;
  return TMsgButton::None;
}

// The exchange installs the new hook and keeps the old one in a single step.
TMessageAnswers::TMessageAnswers(THook hook) : FPrevious(std::exchange(Hook(), std::move(hook))) {}

TMessageAnswers::~TMessageAnswers() {
  Hook() = std::move(FPrevious);
}

}  // namespace qv
