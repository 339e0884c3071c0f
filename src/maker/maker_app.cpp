#include "maker/maker_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv::maker {

void SetUpMakerApplication(QTranslator& qt, QTranslator& maker) {
  QApplication::setApplicationName("quorvex-maker");
  QApplication::setOrganizationName("Quorvex");
  QApplication::setDesktopFileName("quorvex-maker");
  const QLocale locale;
  if (qt.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt);
  // Any other language gets the English texts with their plural forms.
  if (maker.load(locale, "quorvex-maker", "_", ":/i18n") ||
      maker.load("quorvex-maker_en", ":/i18n"))
    QApplication::installTranslator(&maker);
  // After the translators: the display name is one of the maker's texts.
  QApplication::setApplicationDisplayName(QApplication::translate("qv::maker", "Quorvex Maker"));
}

}  // namespace qv::maker
