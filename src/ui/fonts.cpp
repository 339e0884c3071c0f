/*
 * Makes fonts in one Chinese face, having Qt told once of the substitutes to try where that face
 * is missing.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace qv {

namespace {
const QString kSong = QStringLiteral("宋体");
}  // namespace

void InstallSongSubstitutions() {
  // The static's initialiser runs on the first call only, so later calls skip the registration.
  static const bool installed = [] {
    QFont::insertSubstitutions(
        kSong, {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
                QStringLiteral("Noto Sans CJK SC")});
    return true;
  }();
  (void)installed;
}

QFont SongFont(int pixelHeight, bool bold) {
  InstallSongSubstitutions();
  QFont f(kSong);
  f.setPixelSize(pixelHeight);
  f.setBold(bold);
  return f;
}

}  // namespace qv
