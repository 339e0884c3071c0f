#include "ui/audio_devices.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace qv {

bool WaveOutAvailable() {
  try {
    return !QMediaDevices::audioOutputs().isEmpty();
  } catch (...) {
    return false;
  }
}

}  // namespace qv
