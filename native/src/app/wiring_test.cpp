// The effects the root wires between subsystems.
#include "app/wiring.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/shared_state.h"
#include "settings/store.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"
#include "workspace/watch.h"

namespace tavro::app {
namespace {

// Looks at the top-level submenus only and compares the exact label.
bool has_develop(const shell::Menu& menu) {
  for (const auto& sub : menu.submenus)
    if (sub.label == "Develop") return true;
  return false;
}

TEST(Wiring, TheStartMenuAndDeveloperToolsFollowTheSavedDeveloperMode) {
  testing::TempDir dir;
  struct Case {
    const char* file;  // nullptr: no file
    bool developer_mode;
  };
  // The last case stores the text "true" instead of a boolean, and the mode must then stay off.
  const Case cases[] = {{nullptr, false},
                        {R"({"developerMode":true})", true},
                        {R"({"developerMode":false})", false},
                        {R"({"developerMode":"true"})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(none)");
    testing::FakeApp app;
    app.set_config_dir(dir.path());
    // All cases share one folder, so the file of the case before must go; otherwise a case without
    // a file would read old settings.
    std::filesystem::remove(dir / "settings.json");
    if (c.file) std::ofstream(dir / "settings.json") << c.file;
    const auto menu = menu_at_start(app);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(has_develop(*menu), c.developer_mode);
    // Index 3 holds Develop in developer mode and Help otherwise, which fixes the place of the
    // submenu as well as its presence.
    EXPECT_EQ(menu->submenus[3].label, c.developer_mode ? "Develop" : "Help");
    // The log must hold this single entry: the tools are set once, and explicitly even when the
    // mode is off.
    EXPECT_EQ(app.log(), std::vector<std::string>{std::string("developer tools ") +
                                                  (c.developer_mode ? "on" : "off")});
  }
}

TEST(Wiring, ASaveThatChangesDeveloperModeInstallsTheMenuForIt) {
  testing::TempDir dir;
  testing::FakeApp app;
  // Must come before the saves, since it registers the callback through which a save reaches
  // apply_developer_mode.
  manage_all_shared_state(app.registry());
  app.set_config_dir(dir.path());
  app.mutable_context().product_name = "Tavro";
  settings::Settings on;
  on.developer_mode = true;
  ASSERT_TRUE(settings::save_settings(app, on).has_value());
  ASSERT_TRUE(settings::save_settings(app, on).has_value());  // unchanged: no menu
  // Default settings have the mode off, so the three saves go off to on, on to on, and on to off.
  // That is two changes, hence two menus and two developer tools entries below.
  ASSERT_TRUE(settings::save_settings(app, {}).has_value());
  const auto menus = app.menus();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_TRUE(has_develop(menus[0]));
  EXPECT_FALSE(has_develop(menus[1]));
  EXPECT_EQ(menus[0].submenus.front().label, "File");
  std::vector<std::string> tools;
  for (const auto& entry : app.log())
    if (entry.starts_with("developer tools")) tools.push_back(entry);
  EXPECT_EQ(tools, (std::vector<std::string>{"developer tools on", "developer tools off"}));
}

TEST(Wiring, ADestroyedWindowLosesItsChangeWatchingWithItsOtherSharedState) {
  testing::TempDir dir;
  // Never destroyed: the window's forwarding thread is not waited for.
  auto& app = *new testing::FakeApp;
  manage_all_shared_state(app.registry());
  // Marks both windows ready by hand, so that the host's part of on_window_event has an entry to
  // remove for win-1.
  app.registry().get<host::OpenState>().ready_windows.value = {"win-1", "win-2"};
  ASSERT_EQ(workspace::set_watch(app, "win-1", dir.path().string(), {}), std::nullopt);
  ASSERT_EQ(workspace::set_watch(app, "win-2", dir.path().string(), {}), std::nullopt);
  on_window_event(app, "win-1", shell::WindowEvent::Destroyed);
  auto& watchers = app.registry().get<workspace::Watchers>().window_watchers;
  EXPECT_FALSE(watchers.contains("win-1"));
  // Both windows watch the same folder, so this shows that a watch is dropped by window label and
  // not by folder.
  EXPECT_TRUE(watchers.contains("win-2"));
  EXPECT_EQ(app.registry().get<host::OpenState>().ready_windows.value,
            std::set<std::string>{"win-2"});
}

}  // namespace
}  // namespace tavro::app
