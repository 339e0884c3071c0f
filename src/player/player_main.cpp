// quorvex: the slideshow player. It plays the show appended to its own executable
// file; it reads no command line of its own (Qt's standard options still apply).
#include <QApplication>

#include "db/database.h"
#include "db/db_error.h"
#include "player/main_win.h"
#include "ui/fonts.h"
#include "ui/login_dialog.h"
#include "ui/message_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorvex"));
  // "宋体" is the face the show's texts ask for (captions included).
  qv::InstallSongSubstitutions();

  // An encrypted show asks for its password before the settings are read; a password
  // that opens it serves every later open in this run, so it is typed once.
  qv::InstallPasswordPrompt();

  qv::TMainWin win(QCoreApplication::applicationFilePath().toStdString());
  switch (win.StartupResult()) {
    case qv::TStartupResult::Ok:
      break;
    case qv::TStartupResult::Cancelled:
      // The viewer who cancels the password prompt chose to stop: no box.
      return 1;
    case qv::TStartupResult::AccessDenied:
      qv::ShowMessage(nullptr, qv::TMsgKind::Error, QString::fromUtf8(qv::msg::kAccessDenied),
                      {qv::TMsgButton::Ok});
      return 1;
    case qv::TStartupResult::PackageDamaged:
    case qv::TStartupResult::SettingsUnreadable:
      // A show whose settings cannot be read is as broken to its user as one without a
      // package: both get the same box rather than ending without a word.
      qv::ShowMessage(nullptr, qv::TMsgKind::Error, QStringLiteral("应用程序已损坏！"),
                      {qv::TMsgButton::Ok});
      return 1;
  }
  if (win.ShowSettings->SS_StartupPage) {
    win.show();
    return app.exec();
  }
  // Plays at once; the start page is never shown, and the run ends with the slideshow.
  win.BntPlayClick();
  return 0;
}
