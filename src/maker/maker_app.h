// The maker's application set-up: its names, and its texts in the desktop's language.
#pragma once

class QTranslator;

namespace qv::maker {

// Loads Qt's own translation (the dialogs' buttons) into qt and the maker's into maker
// for the desktop's language, installs those found, then names the program (its display
// name translated, so window titles end in the program's name in that language).
void SetUpMakerApplication(QTranslator& qt, QTranslator& maker);

}  // namespace qv::maker
