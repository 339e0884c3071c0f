#include "maker/settings_panel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/settings_json.h"

namespace qv::maker {
namespace {

TEST(SettingsPanel, StartsAtTheBuildersDefaults) {
  TSettingsPanel panel;
  EXPECT_EQ(panel.Settings(), DefaultShowSettings());
  EXPECT_EQ(panel.Package(), project::TPackageOptions());
}

}  // namespace
}  // namespace qv::maker
