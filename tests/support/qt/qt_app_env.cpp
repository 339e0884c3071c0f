// One QApplication for a whole widget test program.
#include <QApplication>

#include "support/qt/app_environment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new qv::test::TQtAppEnvironment<QApplication>);
}  // namespace
