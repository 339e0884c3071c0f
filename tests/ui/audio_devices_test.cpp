// The audio output check used by the catalogue. CI has no sound card; without the null
// sink of scripts/test the answer there is false. What matters is that asking never fails.
#include "ui/audio_devices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

namespace qv {
namespace {

TEST(WaveOut, AnswersWithoutASoundCard) {
  int argc = 1;
  char name[] = "qv_ui_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication* app = QCoreApplication::instance();
  std::unique_ptr<QCoreApplication> own;
  if (!app) own = std::make_unique<QCoreApplication>(argc, argv);
  bool available = WaveOutAvailable();
  // scripts/test starts a sound server with a null sink and says so.
  if (std::getenv("QV_TEST_AUDIO_SINK")) {
    EXPECT_TRUE(available);
  } else if (std::getenv("CI")) {
    EXPECT_FALSE(available);
  }
  SUCCEED() << "audio outputs: " << available;
}

}  // namespace
}  // namespace qv
