// The program's message boxes: a title by kind ("警告", "错误", "信息", "确认"), the
// icon of that kind and captioned buttons ("是(&Y)", "否(&N)", "确定", "取消",
// "全部是(&A)") in the order given; the answer is the button chosen.
//
// Esc and the window's close box answer "取消" when the box has it; in a box without
// it they answer its lone button, or "否(&N)"; a box with neither ignores them. The
// first button is the default one.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace qv {

enum class TMsgKind { Warning, Error, Information, Confirmation };
enum class TMsgButton { None, Yes, No, Ok, Cancel, YesToAll };

QString MsgTitle(TMsgKind kind);

// The application title: what the program is called while it runs (the show's caption),
// and the title of the one box that is titled by it rather than by its kind. Kept here
// and not as Qt's application display name, which Qt would append to the title of
// every window ("确认 — My show").
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();
QString MsgCaption(TMsgButton button);

struct TMessageRequest {
  TMsgKind Kind = TMsgKind::Information;
  QString Title;
  QString Text;
  std::vector<TMsgButton> Buttons;
};

// Shows the box modally over parent (may be nullptr) and returns the button chosen;
// None only if the box could not be shown. REQUIRES: a QApplication exists, unless an
// answer hook is installed.
TMsgButton ShowMessage(QWidget* parent, TMsgKind kind, const QString& text,
                       const std::vector<TMsgButton>& buttons);

// While it lives, boxes are not shown: the hook answers them instead (tests drive the
// windows' questions with it). Hooks nest; the innermost answers.
class TMessageAnswers {
 public:
  using THook = std::function<TMsgButton(const TMessageRequest&)>;
  explicit TMessageAnswers(THook hook);
  ~TMessageAnswers();
  TMessageAnswers(const TMessageAnswers&) = delete;
  TMessageAnswers& operator=(const TMessageAnswers&) = delete;

 private:
  THook FPrevious;
};

}  // namespace qv
