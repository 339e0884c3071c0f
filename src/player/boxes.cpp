/*
 * Builds a modal message box from plain captions, one button for each, and turns the button
 * clicked into its index in that list. The kind picks the icon and, when the caller gives no
 * title, the title too.
 */
#include "player/boxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace qv {

QString BoxTitle(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Warning:
      return QStringLiteral("警告");
    case TBoxKind::Error:
      return QStringLiteral("错误");
    case TBoxKind::Information:
      return QStringLiteral("信息");
    case TBoxKind::Confirmation:
      return QStringLiteral("确认");
  }
  return {};
}

int ShowBox(QWidget* parent, TBoxKind kind, const QString& title, const QString& text,
            const QStringList& buttons, int escapeIndex) {
  static const QMessageBox::Icon kIcons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                             QMessageBox::Information, QMessageBox::Question};
  QMessageBox box(parent);
  // The enum's value indexes the table, so both must keep one order: Confirmation is 3 and takes
  // Question.
  box.setIcon(kIcons[int(kind)]);
  box.setWindowTitle(title.isEmpty() ? BoxTitle(kind) : title);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  // Corrected before it indexes made below: with three buttons, -1 and 3 both become 0.
  if (escapeIndex < 0 || escapeIndex >= buttons.size()) escapeIndex = 0;
  std::vector<QPushButton*> made;
  for (const QString& caption : buttons)
    // One role for all keeps the buttons in the order given, whatever the style's rules.
    made.push_back(box.addButton(caption, QMessageBox::ActionRole));
  if (!made.empty()) {
    box.setDefaultButton(made.front());
    box.setEscapeButton(made[size_t(escapeIndex)]);
  }
  box.exec();
  // Buttons are matched by pointer, so equal captions still give distinct answers.
  for (size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return int(i);
  return escapeIndex;
}

}  // namespace qv
