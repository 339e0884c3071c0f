// The player's message boxes: a title by kind, an icon by kind and buttons captioned
// with the program's own texts; the answer is the index of the button chosen.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

enum class TBoxKind { Warning, Error, Information, Confirmation };

// "警告", "错误", "信息", "确认".
QString BoxTitle(TBoxKind kind);

// Shows a modal box and returns the index of the button chosen in buttons. Esc and the
// close box answer escapeIndex (the first button when it is out of range). An empty
// title takes the kind's own.
int ShowBox(QWidget* parent, TBoxKind kind, const QString& title, const QString& text,
            const QStringList& buttons, int escapeIndex = -1);

}  // namespace qv
