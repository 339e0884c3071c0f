// quorvex: the slideshow player. It plays the show appended to its own executable
// file; it reads no command line of its own (Qt's standard options still apply).
#include <QApplication>
#include <QFont>

#include "db/database.h"
#include "player/main_win.h"
#include "ui/login_dialog.h"
#include "ui/message_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorvex"));
  // "宋体" is the face the show's texts ask for; machines without a fontconfig alias
  // for it still get a Chinese face.
  QFont::insertSubstitutions(
      QStringLiteral("宋体"),
      {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
       QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
       QStringLiteral("Noto Sans CJK SC")});

  // An encrypted show asks for its password once; a typed one serves every later open.
  bool promptCancelled = false;
  qv::SetPasswordPrompt([&](const std::string& fileName) -> std::optional<std::string> {
    std::optional<std::string> typed = qv::AskDatabasePassword(fileName);
    if (typed)
      qv::Sessions().DefaultSession().AddPassword(*typed);
    else
      promptCancelled = true;
    return typed;
  });

  qv::TMainWin win(QCoreApplication::applicationFilePath().toStdString());
  if (win.StartupResult() != qv::TStartupResult::Ok) {
    // The viewer who cancels the password prompt chose to stop: no box.
    if (win.StartupResult() == qv::TStartupResult::SettingsUnreadable && promptCancelled) return 1;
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
