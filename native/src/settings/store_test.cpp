// The settings file, the save and its effects on the windows, and the two
// commands.
#include "settings/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "settings/commands.h"
#include "settings/writer.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::settings {
namespace {

using testing::FakeApp;
using testing::TempDir;

// Gives the bytes unchanged, and an empty string when the file cannot be opened, so a missing file
// and an empty one look alike.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, because a test may write the file before any load has created
// the configuration folder. A failed assertion leaves only this helper; the calling test goes on.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

Settings with_developer_mode(bool on) {
  Settings s;
  s.developer_mode = on;
  return s;
}

// Looks at the top-level submenus only.
bool has_develop(const shell::Menu& menu) {
  for (const auto& sub : menu.submenus)
    if (sub.label == "Develop") return true;
  return false;
}

// The developer-mode effect as the program's root wires it, with a stand-in
// menu: a "Develop" submenu exactly when the mode is on.
void manage_save_effects(FakeApp& fake) {
  // save_settings finds this object in the registry by its type. The function runs on the saving
  // thread while the save lock is held, so it must not save settings itself: the lock is not
  // recursive.
  fake.registry().manage(std::make_shared<SaveEffects>(
      SaveEffects{.developer_mode_changed = [](shell::AppHandle& app, bool on) {
        shell::Menu menu;
        if (on) {
          shell::MenuItem develop;
          develop.label = "Develop";
          menu.submenus.push_back(develop);
        }
        // Set for "off" as well, with no submenus, so both directions of the switch leave a menu
        // to count.
        app.set_menu(menu);
      }}));
}

// One application with two windows and its own folder. The members build on one another, dir, then
// config, then file, so their order must stay. The configuration folder is only named here, not
// created.
struct App {
  TempDir dir;
  FakeApp fake;
  std::filesystem::path config = dir / "config" / "org.tavro.tavro";
  std::filesystem::path file = config / "settings.json";
  App() {
    manage_save_effects(fake);
    fake.set_config_dir(config);
    fake.add_window("main");
    fake.add_window("win-1");
  }
};

TEST(SettingsStore, FileOverOneMebibyteIsMalformedWithoutBeingRead) {
  App app;
  // A valid record padded with blanks to exactly the limit is read; one byte
  // more and it counts as malformed.
  std::string text = R"({"theme":"dark"})";
  // The record takes 16 bytes and blanks fill the rest up to 1048576. Trailing blanks are allowed,
  // so only the size can make the longer file fail.
  text.resize(1024 * 1024, ' ');
  write_file(app.file, text);
  EXPECT_EQ(load_settings(app.fake).theme, ThemeMode::Dark);
  write_file(app.file, text + " ");
  EXPECT_EQ(load_settings(app.fake), Settings{});
}

TEST(SettingsStore, LoadReadsTheFileOrGivesDefaults) {
  App app;
  EXPECT_EQ(load_settings(app.fake), Settings{});
  EXPECT_TRUE(std::filesystem::is_directory(app.config));  // made on the way
  EXPECT_FALSE(std::filesystem::exists(app.file));

  write_file(app.file, R"({"theme":"dark","zoom":2})");
  EXPECT_EQ(load_settings(app.fake), (Settings{ThemeMode::Dark, false, 2, TextWidth::Narrow}));

  // A repeated known key spoils the whole record: the result is neither dark nor light but the
  // defaults.
  write_file(app.file, R"({"theme":"dark","theme":"light"})");
  EXPECT_EQ(load_settings(app.fake), Settings{});
  EXPECT_EQ(read_file(app.file), R"({"theme":"dark","theme":"light"})");  // never rewritten

  write_file(app.file, "{\"theme\":\"dark\"}\xff");
  EXPECT_EQ(load_settings(app.fake), Settings{});

  std::filesystem::remove(app.file);
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain open
  // would hang the test here.
  ASSERT_EQ(::mkfifo(app.file.c_str(), 0600), 0);  // must not wait for a writer
  EXPECT_EQ(load_settings(app.fake), Settings{});

  std::filesystem::remove(app.file);
  std::filesystem::create_directory(app.file);
  EXPECT_EQ(load_settings(app.fake), Settings{});

  // No configuration folder is set, so settings_path fails and the load falls back to the defaults
  // before it looks for a file.
  FakeApp no_folder;  // the folder cannot be determined
  EXPECT_EQ(load_settings(no_folder), Settings{});
}

TEST(SettingsStore, SaveWritesThenAppliesThenTellsEveryWindow) {
  App app;
  // Developer mode is on while no file exists, which counts as off, so this save also has to run
  // the menu effect.
  const Settings s{ThemeMode::Dark, true, 2, TextWidth::Narrow};
  ASSERT_TRUE(save_settings(app.fake, s).has_value());
  EXPECT_EQ(read_file(app.file), pretty_form(s));
  // Fixes the whole order: the theme goes to both windows before the first zoom, and the events
  // come last, when a window that reacts to them already has the new look and menu.
  EXPECT_EQ(app.fake.log(),
            (std::vector<std::string>{"theme main dark", "theme win-1 dark", "zoom main 2",
                                      "zoom win-1 2", "menu", "emit main settings-changed",
                                      "emit win-1 settings-changed"}));
  // Every window gets the full record, not just the changed fields.
  for (const auto& e : app.fake.events()) EXPECT_EQ(e.payload, Json::parse(compact_form(s)));
  ASSERT_EQ(app.fake.menus().size(), 1u);
  EXPECT_TRUE(has_develop(app.fake.menus()[0]));
  // Nothing else is left in the folder by the replacing write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.config), {}), 1);
}

TEST(SettingsStore, MenuIsRebuiltOnlyWhenDeveloperModeDiffersFromTheFile) {
  struct Case {
    std::optional<std::string> old_file;  // none: no file
    bool developer_mode;
    bool rebuilt;
  };
  // The old value is what a load makes of the file. The last two rows say true twice, which is
  // unreadable and counts as off: saving "off" rebuilds nothing, saving "on" does.
  const Case cases[] = {
      {std::nullopt, false, false},
      {std::nullopt, true, true},
      {R"({"developerMode":false})", false, false},
      {R"({"developerMode":false})", true, true},
      {R"({"developerMode":true})", false, true},
      {R"({"developerMode":true})", true, false},
      {R"({"developerMode":true,"developerMode":true})", false, false},  // unreadable: false
      {R"({"developerMode":true,"developerMode":true})", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_file.value_or("(none)") + " -> " + (c.developer_mode ? "on" : "off"));
    // A new application for each row keeps the file and the recorded menus of one row out of the
    // next.
    App app;
    if (c.old_file) write_file(app.file, *c.old_file);
    ASSERT_TRUE(save_settings(app.fake, with_developer_mode(c.developer_mode)).has_value());
    const auto menus = app.fake.menus();
    // Must stop the test on a mismatch, since the first menu is read below.
    ASSERT_EQ(menus.size(), c.rebuilt ? 1u : 0u);
    if (c.rebuilt) {
      EXPECT_EQ(has_develop(menus[0]), c.developer_mode);
    }
  }
}

TEST(SettingsStore, ZoomTakesEffectClamped) {
  struct Case {
    double zoom;
    const char* applied;
  };
  const Case cases[] = {{10, "zoom main 3"}, {0.1, "zoom main 0.5"}, {1.75, "zoom main 1.75"}};
  for (const auto& c : cases) {
    App app;
    // With one window the log starts with its theme and then its zoom, so entry 1 is the zoom.
    // With two windows entry 1 would be the second theme.
    app.fake.remove_window("win-1");
    ASSERT_TRUE(
        save_settings(app.fake, Settings{ThemeMode::System, false, c.zoom, TextWidth::Narrow})
            .has_value());
    EXPECT_EQ(app.fake.log().at(1), c.applied);
    // Only the windows get the bounded value: 10 is applied as 3 but read back from the file as
    // 10.
    EXPECT_EQ(load_settings(app.fake).zoom, c.zoom);  // stored as given
  }
}

TEST(SettingsStore, AFileThatCannotBeWrittenChangesNothing) {
  App app;
  // A folder stands where the settings file belongs, so the replacing write cannot succeed.
  std::filesystem::create_directories(app.file);
  write_file(app.file / "inside", "x");
  const auto saved = save_settings(app.fake, Settings{ThemeMode::Dark, true, 1, TextWidth::Narrow});
  ASSERT_FALSE(saved.has_value());
  // Error 21 is EISDIR on Linux.
  EXPECT_TRUE(saved.error().ends_with(" (os error 21)")) << saved.error();
  EXPECT_TRUE(app.fake.log().empty());
  // The one entry is the folder itself, so the failed write left no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app.config), {}), 1);

  FakeApp no_folder;
  no_folder.add_window("main");
  // The text from the failed folder lookup is passed on unchanged, and the window sees neither
  // theme nor zoom.
  EXPECT_EQ(save_settings(no_folder, {}).error(), "no configuration folder");
  EXPECT_TRUE(no_folder.log().empty());
}

TEST(SettingsStore, ConcurrentSavesKeepFileAndMenuInStep) {
  App app;
  std::vector<std::thread> threads;
  // Four threads make 100 saves. Threads 0 and 2 begin with "on", 1 and 3 with "off", so opposite
  // saves compete. How many rebuilds result depends on the interleaving, so no count is expected.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&app, t] {
      for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(save_settings(app.fake, with_developer_mode((i + t) % 2 == 0)).has_value());
    });
  // The threads use app by reference and add to its menus, so all must end before those are read.
  for (auto& t : threads) t.join();
  // Each rebuild flips the menu from the file's previous value, so the menus
  // alternate from "on" and the last one matches the file.
  const auto menus = app.fake.menus();
  for (size_t i = 0; i < menus.size(); ++i) EXPECT_EQ(has_develop(menus[i]), i % 2 == 0) << i;
  // The file starts as "off", so the first save of "on" always rebuilds; without an entry the last
  // menu below could not be read.
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(has_develop(menus.back()), load_settings(app.fake).developer_mode);
}

// Runs a command on the calling thread and expects exactly one answer by the time it returns. The
// recorder is shared with the responder inside the request.
shell::Answer call(FakeApp& app, void (*command)(shell::AppHandle&, shell::Request&), Json args) {
  auto answer = std::make_shared<testing::RecordedAnswer>();
  shell::Request request{"", std::move(args), "main", testing::recording_responder(answer)};
  command(app, request);
  EXPECT_EQ(answer->count, 1);
  return answer->answer;
}

// The object spelling of a width is accepted on reading, but the answer uses the plain name, fills
// in the missing keys and writes 3 as 3.0. Comparing the dumped text also fixes the key order.
TEST(SettingsCommands, LoadAnswersTheCompactRecord) {
  App app;
  write_file(app.file, R"({"textWidth":{"wide":null},"zoom":3})");
  const auto answer = call(app.fake, load_settings_command, Json::object());
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value.dump(),
            R"({"theme":"system","developerMode":false,"zoom":3.0,"textWidth":"wide"})");

  FakeApp no_folder;
  // A missing configuration folder is not an error for a load: the answer is still ok and holds
  // the defaults.
  const auto defaults = call(no_folder, load_settings_command, Json::object());
  ASSERT_TRUE(defaults.ok);
  EXPECT_EQ(defaults.value, Json::parse(compact_form(Settings{})));
}

TEST(SettingsCommands, SaveReadsItsArgument) {
  const std::string prefix = "invalid args `settings` for command `save_settings`: ";
  struct Case {
    Json args;
    // Compared as the start of the answer. Rows that give only the prefix leave the reader's
    // wording open, and the size check below makes sure that some reason follows it.
    std::string error;  // empty: saved
  };
  // The last row is saved although "future" and "extra" are unknown, one inside the record and one
  // beside it; neither reaches the file.
  const Case cases[] = {
      {Json::object(), prefix + "command save_settings missing required key settings"},
      {Json{{"settings", nullptr}}, prefix + "expected a settings object"},
      {Json{{"settings", {{"theme", "Dark"}}}}, prefix},
      {Json{{"settings", Json::array({"dark", true, 1, "full", 0})}}, prefix},
      {Json{{"settings", {{"zoom", "2"}}}}, prefix},
      {Json{{"settings", {{"theme", "dark"}, {"future", 1}}}, {"extra", 1}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    App app;
    const auto answer = call(app.fake, save_settings_command, c.args);
    if (c.error.empty()) {
      ASSERT_TRUE(answer.ok) << answer.error;
      EXPECT_TRUE(answer.value.is_null());
      EXPECT_EQ(read_file(app.file),
                pretty_form(Settings{ThemeMode::Dark, false, 1, TextWidth::Narrow}));
    } else {
      ASSERT_FALSE(answer.ok);
      EXPECT_TRUE(answer.error.starts_with(c.error)) << answer.error;
      EXPECT_GT(answer.error.size(), prefix.size());
      // A refused argument must stop the command before the save begins, so there is no file and
      // no window was touched.
      EXPECT_FALSE(std::filesystem::exists(app.file));
      EXPECT_TRUE(app.fake.log().empty());
    }
  }
}

TEST(SettingsCommands, SaveAnswersTheWriteFailure) {
  App app;
  std::filesystem::create_directories(app.file);
  // An empty object is a valid record of defaults, so the failure comes from the write, and its
  // text carries no argument prefix.
  const auto answer = call(app.fake, save_settings_command, Json{{"settings", Json::object()}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace tavro::settings
