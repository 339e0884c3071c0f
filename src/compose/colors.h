// The stored colours of a show as Qt colours, for every window.
#pragma once

#include <QColor>

#include "app/settings_record.h"

namespace qv {

// The RGB of a stored colour: 0x00BBGGRR, or a system colour number (top bit set) read
// from the usual desktop defaults. clNone and clDefault keep their low three bytes.
QColor ColorFromTColor(TColor c);

}  // namespace qv
