// The audio side the catalogue asks before it offers music.
#pragma once

namespace qv {

// True when the system reports at least one audio output; false otherwise, or when
// asking fails (no sound server, no multimedia back end). REQUIRES: a Qt application
// object exists.
bool WaveOutAvailable();

}  // namespace qv
