// One QGuiApplication for a whole test program of the Qt Gui layer (no widgets).
#include <QGuiApplication>

#include "support/qt/app_environment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new qv::test::TQtAppEnvironment<QGuiApplication>);
}  // namespace
