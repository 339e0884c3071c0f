/*
 * Asks Qt for its audio outputs; a failed query counts as having none.
 */
#include "ui/audio_devices.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "base/failure_guard.h"

namespace qv {

bool WaveOutAvailable() {
  return SwallowFailuresOr(false, "WaveOutAvailable",
                           [] { return !QMediaDevices::audioOutputs().isEmpty(); });
}

}  // namespace qv
