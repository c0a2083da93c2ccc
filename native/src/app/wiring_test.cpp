// The effects the root wires between subsystems.
#include "app/wiring.h"

#include <gtest/gtest.h>

#include "settings/store.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::app {
namespace {

bool has_develop(const shell::Menu& menu) {
  for (const auto& sub : menu.submenus)
    if (sub.label == "Develop") return true;
  return false;
}

TEST(Wiring, ASaveThatChangesDeveloperModeInstallsTheMenuForIt) {
  testing::TempDir dir;
  testing::FakeApp app;
  manage_records(app.records());
  app.set_config_dir(dir.path());
  app.mutable_context().product_name = "Tavro";
  settings::Settings on;
  on.developer_mode = true;
  ASSERT_TRUE(settings::save_settings(app, on).has_value());
  ASSERT_TRUE(settings::save_settings(app, on).has_value());  // unchanged: no menu
  ASSERT_TRUE(settings::save_settings(app, {}).has_value());
  const auto menus = app.menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_TRUE(has_develop(menus[0]));
  EXPECT_FALSE(has_develop(menus[1]));
  EXPECT_EQ(menus[0].submenus.front().label, "File");
}

}  // namespace
}  // namespace tavro::app
