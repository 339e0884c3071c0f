// quorvex-maker [FILE.qvproj]: the desktop program that makes shows.
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "base/failure_guard.h"
#include "maker/maker_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorvex-maker");
  QApplication::setApplicationDisplayName(QObject::tr("Quorvex Maker"));
  QApplication::setOrganizationName("Quorvex");
  QApplication::setDesktopFileName("quorvex-maker");

  // The maker's texts in the desktop's language, and Qt's own (the dialogs' buttons).
  QTranslator qtTranslator, makerTranslator;
  const QLocale locale;
  if (qtTranslator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);
  if (makerTranslator.load(locale, "quorvex-maker", "_", ":/i18n"))
    QApplication::installTranslator(&makerTranslator);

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
