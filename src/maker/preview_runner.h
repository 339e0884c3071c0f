// The maker's preview (F5): a show just made, played full screen from one of its
// pictures. It is opened the way the player's start page opens a show (TShowSession)
// and played by the player's own slideshow window, so the preview is the show.
#pragma once

#include <QString>
#include <QtGlobal>

class QScreen;

namespace qv::maker {

// Plays show from the first position of its play order that holds startRecord (the
// start when none does) until the viewer closes it. Throws std::runtime_error with a
// translated reason when the show cannot be opened. With QV_MAKER_PREVIEW_BENCH set,
// prints the time from markMs (milliseconds since the epoch) to the first picture on
// the screen and closes the slideshow there.
void RunPreviewShow(const QString& show, int startRecord, QScreen* screen, qint64 markMs);

}  // namespace qv::maker
