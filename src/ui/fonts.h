// The face the show's texts are set in: "宋体" at a height in pixels. Machines without
// a fontconfig alias for it still get a Chinese face: the first call puts the usual
// substitutes behind the name (InstallSongSubstitutions does so on its own, for texts
// that ask for "宋体" by name, such as captions).
#pragma once

#include <QFont>

namespace qv {

// Idempotent; REQUIRES: a QGuiApplication exists.
void InstallSongSubstitutions();

// "宋体" at pixelHeight pixels, bold or not.
QFont SongFont(int pixelHeight, bool bold = false);

}  // namespace qv
