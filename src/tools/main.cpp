#include "tools/pack_commands.h"

#ifdef QV_HAVE_UI
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#endif

int main(int argc, char** argv) {
#ifdef QV_HAVE_UI
  // Qt's image plugins are found through the application object. A video draws its
  // captions, which takes fonts and so a GUI application, on no screen at all.
  std::unique_ptr<QCoreApplication> app;
  if (argc > 1 && std::strcmp(argv[1], "video") == 0) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on the way (no runtime folder, no screen) are not the user's concern.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
#endif
  return qv::pack::PackMain(argc, argv);
}
