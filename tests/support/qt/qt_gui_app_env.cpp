// One QGuiApplication for a whole test program of the Qt Gui layer (no widgets), made
// before the first test runs (the offscreen platform: the test CMake sets QT_QPA_PLATFORM).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace {

class TQtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_gui_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QGuiApplication> FApp;
};

[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);

}  // namespace
