// The audio output check used by the catalogue. Whatever the machine has (a sound card,
// a sound server, or nothing as on CI), the answer must be the one the multimedia layer
// gives for its list of outputs, and asking must never fail.
#include "ui/audio_devices.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <memory>

namespace qv {
namespace {

TEST(WaveOut, AgreesWithTheListedOutputs) {
  int argc = 1;
  char name[] = "qv_ui_tests";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> own;
  if (!QCoreApplication::instance()) own = std::make_unique<QCoreApplication>(argc, argv);
  const bool listed = !QMediaDevices::audioOutputs().isEmpty();
  EXPECT_EQ(WaveOutAvailable(), listed);
  EXPECT_EQ(WaveOutAvailable(), listed) << "a second ask gives the same answer";
}

}  // namespace
}  // namespace qv
