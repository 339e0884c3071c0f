// quorvex: the slideshow player. It plays the show appended to its own executable
// file, or, started by the launcher of a portable show, the show file the launcher
// names; it reads no command line of its own (Qt's standard options still apply).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/launcher_environment.h"

#include "db/database.h"
#include "db/db_error.h"
#include "player/export_dialogs.h"
#include "player/main_win.h"
#include "ui/fonts.h"
#include "ui/login_dialog.h"
#include "ui/message_box.h"

namespace {

// Qt ends the program with an abort when its platform has no display to connect to;
// say so in words instead, for the platforms that need one.
bool DisplayMissing() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  auto empty = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  if (!platform || !*platform) return empty("DISPLAY") && empty("WAYLAND_DISPLAY");
  if (std::string(platform).rfind("xcb", 0) == 0) return empty("DISPLAY");
  if (std::string(platform).rfind("wayland", 0) == 0) return empty("WAYLAND_DISPLAY");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const qv::TLauncherEnvironment launched = qv::TakeLauncherEnvironment();
  std::string showFile;
  if (!launched.ShowFile.empty()) {
    std::string why;
    if (!qv::CheckShowFile(launched.ShowFile, &why)) {
      std::fprintf(stderr, "quorvex: %s\n", why.c_str());
      return 1;
    }
    showFile = launched.ShowFile;
  }
  if (DisplayMissing()) {
    std::fprintf(stderr,
                 "quorvex: no display to show the slideshow on: start the show from a "
                 "desktop session (DISPLAY is not set)\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorvex"));
  qv::SetHostEnvironment(launched.HostEnvironment);
  // A portable show carries a CJK face beside the player, so the Chinese texts show
  // where the host has none.
  const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/fonts"));
  for (const QFileInfo& f : fonts.entryInfoList({QStringLiteral("*.ttc"), QStringLiteral("*.ttf")},
                                                QDir::Files))
    QFontDatabase::addApplicationFont(f.absoluteFilePath());
  // "宋体" is the face the show's texts ask for (captions included).
  qv::InstallSongSubstitutions();

  // An encrypted show asks for its password before the settings are read; a password
  // that opens it serves every later open in this run, so it is typed once.
  qv::InstallPasswordPrompt();

  qv::TMainWin win(showFile.empty() ? QCoreApplication::applicationFilePath().toStdString()
                                    : showFile);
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
