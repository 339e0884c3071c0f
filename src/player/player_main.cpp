// quorvex: the slideshow player. It plays the show appended to its own executable
// file, or, started by the launcher of a portable show, the show file the launcher
// names; it reads no command line of its own (Qt's standard options still apply).
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/launcher_environment.h"
#include "db/database.h"
#include "db/db_error.h"
#include "launcher/display_platform.h"
#include "player/export_dialogs.h"
#include "player/main_win.h"
#include "ui/fonts.h"
#include "ui/login_dialog.h"
#include "ui/message_box.h"

namespace {

// Start-up facts for test runs and bug reports; shown with
// QT_LOGGING_RULES="quorvex.startup.info=true".
Q_LOGGING_CATEGORY(lcStartup, "quorvex.startup", QtWarningMsg)

// Whether a Wayland compositor's socket is where a client looks for it: WAYLAND_DISPLAY
// (default "wayland-0") as a path, or as a name in XDG_RUNTIME_DIR.
bool WaylandSocketThere() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name && *name ? name : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Qt ends the program with an abort when its platform has no display to connect to;
// say so in words instead, for the platforms that need one. A list ("wayland;xcb") is
// tried in order by Qt, so a display is missing only when every entry lacks its own.
bool DisplayMissing(const std::string& platform) {
  const char* display = std::getenv("DISPLAY");
  std::stringstream entries(platform);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    if (entry.rfind("xcb", 0) == 0) {
      if (display && *display) return false;
    } else if (entry.rfind("wayland", 0) == 0) {
      if (WaylandSocketThere()) return false;
    } else if (!entry.empty()) {
      return false;  // offscreen, minimal, ...: no display needed
    }
  }
  return true;
}

// The platform Qt is to start: the host's QT_QPA_PLATFORM when set; otherwise a Wayland
// session gets the native Wayland platform (sharp at the desktop's scale) with X as the
// fallback, as a portable show's launcher chooses.
std::string DisplayPlatform(bool* chosen) {
  auto host = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  *chosen = false;
  if (!host("QT_QPA_PLATFORM").empty()) return host("QT_QPA_PLATFORM");
  *chosen = true;
  return qv::ChooseDisplayPlatform("", host("WAYLAND_DISPLAY"), host("XDG_SESSION_TYPE"));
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
  bool chosen = false;
  const std::string platform = DisplayPlatform(&chosen);
  if (DisplayMissing(platform)) {
    std::fprintf(stderr,
                 "quorvex: no display to show the slideshow on: start the show from a "
                 "desktop session (DISPLAY is not set)\n");
    return 1;
  }
  // A platform of our choosing goes to Qt as its -platform option rather than through
  // the environment, which the programs the player starts (a file manager) inherit.
  static std::vector<char*> args(argv, argv + argc);
  static std::string platformArg = platform;
  static char platformOption[] = "-platform";
  if (chosen) {
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {platformOption, platformArg.data()});
    argc = int(args.size());
  }
  args.push_back(nullptr);
  QApplication app(argc, args.data());
  QApplication::setApplicationName(QStringLiteral("quorvex"));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    qCInfo(lcStartup).noquote() << "platform" << QGuiApplication::platformName()
                                << "device pixel ratio" << screen->devicePixelRatio();
  qv::SetHostEnvironment(launched.HostEnvironment);
  // A portable show carries a CJK face beside the player, so the Chinese texts show
  // where the host has none.
  const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/fonts"));
  for (const QFileInfo& f :
       fonts.entryInfoList({QStringLiteral("*.ttc"), QStringLiteral("*.ttf")}, QDir::Files))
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
  if (win.Session.Settings()->SS_StartupPage) {
    win.show();
    return app.exec();
  }
  // Plays at once; the start page is never shown, and the run ends with the slideshow.
  win.BntPlayClick();
  return 0;
}
