// quorvex-maker [FILE.qvproj]: the desktop program that makes shows.
#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include "base/failure_guard.h"
#include "maker/maker_app.h"
#include "maker/maker_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The maker's texts in the desktop's language, and Qt's own (the dialogs' buttons).
  QTranslator qtTranslator, makerTranslator;
  qv::maker::SetUpMakerApplication(qtTranslator, makerTranslator);

  qv::maker::TMakerWindow window;
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    // A missing or bad project is reported by the window, which then keeps a new one.
    const QString file = args.at(1);
    window.show();
    QTimer::singleShot(0, &window, [&window, file] {
      qv::SwallowFailures("open the project given", [&] { window.OpenProject(file); });
      // The preview benchmark: F5 at once, then quit.
      if (qEnvironmentVariableIsSet("QV_MAKER_PREVIEW_BENCH")) {
        qv::SwallowFailures("preview benchmark", [&] { window.Preview(); });
        QApplication::quit();
      }
    });
  } else {
    window.show();
  }
  return app.exec();
}
