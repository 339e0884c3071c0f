// The password prompt of an encrypted show: "Database Login" with the show's file name
// and a masked password field. The player installs it as the engine's prompt, so the
// engine asks through it whenever a cursor opens a database it has no password for.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace qv {

class TLoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginDialog(const QString& databaseName, QWidget* parent = nullptr);
  QString Password() const;
  QLineEdit* PasswordEdit() const { return FPassword; }
  QLineEdit* DatabaseEdit() const { return FDatabase; }

 private:
  QLineEdit* FDatabase;
  QLineEdit* FPassword;
};

// Shows the dialog modally: the typed text on OK, nullopt on Cancel, Escape or close.
std::optional<std::string> AskDatabasePassword(const std::string& fileName);

// Installs AskDatabasePassword as the engine's prompt. A password typed there is added
// to the default session's password list, so every later open of the same show in
// this run (the windows' tables, the export) finds it there and the viewer types it
// only once. The password is kept in memory only; it is never logged or shown.
void InstallPasswordPrompt();

}  // namespace qv
