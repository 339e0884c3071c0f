/*
 * Asks for a database password in a modal dialog and connects that dialog to the database layer.
 * The callback set by InstallPasswordPrompt runs AskDatabasePassword, adds an accepted answer to
 * the default session and hands it back; a cancelled dialog adds nothing.
 */
#include "ui/login_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/database.h"

namespace qv {

TLoginDialog::TLoginDialog(const QString& databaseName, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Database Login");
  setFixedSize(281, 154);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setMidLineWidth(1);
  auto* grid = new QGridLayout(panel);
  grid->addWidget(new QLabel("Database:", panel), 0, 0);
  FDatabase = new QLineEdit(databaseName, panel);
  // For display only: the text cannot be edited, and without a focus policy the field stays out of
  // the tab order.
  FDatabase->setReadOnly(true);
  FDatabase->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(FDatabase, 0, 1);
  grid->addWidget(new QLabel("Password:", panel), 1, 0);
  FPassword = new QLineEdit(panel);
  FPassword->setEchoMode(QLineEdit::Password);
  grid->addWidget(FPassword, 1, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  // Enter in the password field then presses OK.
  ok->setDefault(true);
  // The button box only emits signals; these connections are what close the dialog and set the
  // result exec() returns.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(buttons);
  FPassword->setFocus();
}

QString TLoginDialog::Password() const {
  return FPassword->text();
}

std::optional<std::string> AskDatabasePassword(const std::string& fileName) {
  // The show's own file name, not its folder: the viewer knows the show by its name.
  TLoginDialog dialog(QFileInfo(QString::fromStdString(fileName)).fileName());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // OK with an empty field returns an empty string, which is distinct from nullopt and so is added
  // to the session too.
  return dialog.Password().toStdString();
}

void InstallPasswordPrompt() {
  SetPasswordPrompt([](const std::string& fileName) -> std::optional<std::string> {
    std::optional<std::string> typed = AskDatabasePassword(fileName);
    if (typed) Sessions().DefaultSession().AddPassword(*typed);
    return typed;
  });
}

}  // namespace qv
