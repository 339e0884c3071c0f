// The small pictures beside the start page's button captions, drawn in code so they
// stay sharp at any device pixel ratio.
#pragma once

#include <QIcon>

namespace qv {

enum class TButtonIcon { Play, Browse, Export };

// An icon of 16 x 16 logical pixels, drawn at the screen's device pixel ratio.
QIcon MakeButtonIcon(TButtonIcon kind);

}  // namespace qv
