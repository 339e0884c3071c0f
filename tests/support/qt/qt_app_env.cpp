// One QApplication for a whole widget test program, made before the first test runs
// (the offscreen platform: the test CMake sets QT_QPA_PLATFORM).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class TQtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_widget_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QApplication> FApp;
};

[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);

}  // namespace
