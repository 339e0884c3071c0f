// One Qt application object for a whole test program, made before the first test runs
// (the offscreen platform: the test CMake sets QT_QPA_PLATFORM). TApp is QApplication for
// widget tests, QGuiApplication for tests of the Qt Gui layer.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace qv::test {

template <class TApp>
class TQtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_qt_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<TApp>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<TApp> FApp;
};

}  // namespace qv::test
