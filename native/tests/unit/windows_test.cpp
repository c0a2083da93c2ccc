// Windows after the first, window events, the menu's actions and quitting,
// against the recording fake shell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "host/events.h"
#include "host/quit.h"
#include "host/shared_state.h"
#include "host/windows.h"
#include "menu/actions.h"
#include "platform/launch.h"
#include "platform/process.h"
#include "platform/relaunch.h"
#include "support/fake_app.h"
#include "support/fake_updater.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

using testing::FakeApp;

// Puts the host's shared state into the registry. Tests that read or set that state through
// registry().get call this first.
void manage_all(FakeApp& app) { host::manage_shared_state(app.registry()); }

// Skips the four characters of "win-", so "win-12" gives 12. A label without digits after them
// makes std::stoi throw, which fails the test.
int label_number(const std::string& label) { return std::stoi(label.substr(4)); }

// Sixteen threads create windows at once on one app. Each window must get its own label, while
// page, title and sizes come from the configured window and the theme and zoom from settings.json.
TEST(Windows, ConcurrentCreationsGetDistinctLabelsAndSavedLook) {
  testing::TempDir dir;
  std::ofstream(dir / "settings.json") << R"({"theme": "dark", "zoom": 5})";
  FakeApp app;
  app.set_config_dir(dir.path());
  // The configured window, as the descriptor gives it.
  app.mutable_context().window = {"main", "index.html", "Tavro", 1000, 680, 640, 420};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) threads.emplace_back([&] { host::create_window(app, "?new=1"); });
  // All threads are joined before the records are read, so the counts below are final.
  for (auto& t : threads) t.join();

  const auto created = app.created();
  ASSERT_EQ(created.size(), 16u);
  std::set<std::string> labels;
  for (const auto& c : created) {
    labels.insert(c.label);
    // The query is appended to the configured page: "index.html" and "?new=1".
    EXPECT_EQ(c.page, "index.html?new=1");
    EXPECT_EQ(c.title, "Tavro");
    EXPECT_EQ(std::make_pair(c.width, c.height), std::make_pair(1000, 680));
    EXPECT_EQ(std::make_pair(c.min_width, c.min_height), std::make_pair(640, 420));
  }
  EXPECT_EQ(labels.size(), 16u);
  const auto log = app.log();
  for (const auto& label : labels) {
    EXPECT_NE(std::find(log.begin(), log.end(), "theme " + label + " dark"), log.end());
    // The saved zoom of 5 is applied as 3, so an out-of-range setting is limited and not passed on
    // as it stands.
    EXPECT_NE(std::find(log.begin(), log.end(), "zoom " + label + " 3"), log.end());
  }
}

TEST(Windows, FailedCreationSkipsItsNumberAndSaysSo) {
  FakeApp app;
  app.fail_creation("no display");
  ::testing::internal::CaptureStderr();
  host::create_window(app, "");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A failed creation is reported on stderr and does not throw; no window is recorded for it.
  EXPECT_EQ(err, "could not open a window: no display\n");
  EXPECT_TRUE(app.created().empty());

  // An empty optional turns the failure off again, so the next two creations succeed.
  app.fail_creation(std::nullopt);
  host::create_window(app, "");
  host::create_window(app, "");
  const auto created = app.created();
  ASSERT_EQ(created.size(), 2u);
  // Compares the two labels with each other, so the test holds whatever number the counting starts
  // from.
  EXPECT_EQ(label_number(created[1].label), label_number(created[0].label) + 1);
  // Default settings: no theme is set, the zoom is 1.
  const auto log = app.log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("theme"); }),
            0);
  EXPECT_NE(std::find(log.begin(), log.end(), "zoom " + created[0].label + " 1"), log.end());
}

TEST(Windows, OpenNewWindowCommand) {
  FakeApp app;
  auto answer = std::make_shared<testing::RecordedAnswer>();
  // The arguments are an empty object, so the required query is missing. The command must answer
  // with an error naming the key; the recording responder stores that answer in the shared object
  // read below.
  shell::Request missing{"open_new_window", Json::object(), "main",
                         testing::recording_responder(answer)};
  host::open_new_window_command(app, missing);
  EXPECT_EQ(answer->answer.error,
            "invalid args `query` for command `open_new_window`: command open_new_window missing "
            "required key query");
}

TEST(WindowEvents, DestroyedWindowLeavesTheHostsSharedState) {
  FakeApp app;
  manage_all(app);
  auto& open = app.registry().get<host::OpenState>();
  // Only entries that belong to win-1 may go when it is destroyed. The pending path belongs to no
  // window and "main" is still open, so both must survive.
  open.pending_paths.value = {"/a.md"};
  open.ready_windows.value = {"main", "win-1"};
  open.window_docs.value["win-1"] = {std::string("/notes"), {"/notes/a.md"}};
  host::on_window_event(app, "win-1", shell::WindowEvent::Focused);
  host::on_window_event(app, "win-1", shell::WindowEvent::Destroyed);

  EXPECT_EQ(open.ready_windows.value, std::set<std::string>{"main"});
  EXPECT_TRUE(open.window_docs.value.empty());
  EXPECT_EQ(open.pending_paths.value, std::vector<std::string>{"/a.md"});
  // The last focused label stays even though its window is gone. Code that reads it must therefore
  // check that the window still exists, as the "last focused gone" menu case does.
  EXPECT_EQ(app.registry().get<host::LastFocused>().focused_label.value, "win-1");
}

TEST(RunEvents, ReadyAppliesTheSavedLook) {
  testing::TempDir dir;
  std::ofstream(dir / "settings.json") << R"({"theme": "light", "zoom": 2})";
  FakeApp app;
  manage_all(app);
  app.set_config_dir(dir.path());
  // The window has to exist before Ready, which applies the look to it.
  app.add_window("main");
  host::on_run_event(app, shell::RunEvent::Ready);
  EXPECT_TRUE(app.registry().get<host::Lifecycle>().app_ready.load());
  // The whole log is compared, so theme must come before zoom and nothing else may happen. A zoom
  // of 2 passes unchanged.
  EXPECT_EQ(app.log(), (std::vector<std::string>{"theme main light", "zoom main 2"}));
}

// One menu choice and the state it meets. last_focused may name a window that is not in windows,
// and an empty expected_log means that the choice does nothing.
struct MenuCase {
  const char* name;
  std::vector<std::string> windows;
  std::optional<std::string> focused;
  std::optional<std::string> last_focused;
  std::string id;
  std::vector<std::string> expected_log;
};

TEST(MenuActions, FirstMatchingRuleDecides) {
  // The target is the focused window, else the last focused one if it is still open. "quit"
  // ignores the target and closes all windows, or exits with 0 when there are none.
  // "dev_size_640x420" resizes the target to 640 by 420, while a size that does not parse is
  // dropped and not sent to the page.
  const MenuCase cases[] = {
      {"focused window gets it", {"A", "B"}, "A", "B", "save", {"emit A menu"}},
      {"else the last focused", {"A", "B"}, std::nullopt, "B", "save", {"emit B menu"}},
      {"last focused gone", {"A"}, std::nullopt, "B", "save", {}},
      {"unknown ids are sent too", {"A"}, "A", std::nullopt, "dev_other", {"emit A menu"}},
      {"quit closes every window", {"A", "B"}, "A", std::nullopt, "quit", {"close A", "close B"}},
      {"quit with no window exits", {}, std::nullopt, std::nullopt, "quit", {"exit 0"}},
      {"resize", {"A"}, "A", std::nullopt, "dev_size_640x420", {"size A 640x420"}},
      {"bad size", {"A"}, "A", std::nullopt, "dev_size_bad", {}},
      {"size without x", {"A"}, "A", std::nullopt, "dev_size_640", {}},
      {"reload", {"A"}, std::nullopt, "A", "dev_reload", {"reload A"}},
      {"devtools", {"A"}, "A", std::nullopt, "dev_devtools", {"devtools A"}},
      {"save with no window", {}, std::nullopt, std::nullopt, "save", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp app;
    manage_all(app);
    for (const auto& w : c.windows) app.add_window(w);
    app.set_focused(c.focused);
    app.registry().get<host::LastFocused>().focused_label.value = c.last_focused;
    menu::on_menu_event(app, c.id);
    EXPECT_EQ(app.log(), c.expected_log);
    // Each emitted event carries the menu id as its payload; cases that emit nothing skip this
    // loop.
    for (const auto& e : app.events()) EXPECT_EQ(e.payload, Json(c.id));
  }
}

TEST(MenuActions, QueriesOfWindowsOpenedWithoutAnyWindow) {
  // An empty string and no value differ: "" opens a window on the plain page, while nullopt means
  // that the id opens none. Ids are case-sensitive, so "New" has no query.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"new", "?new=1"},           {"open", "?pick=file"}, {"open_folder", "?pick=folder"},
      {"settings", "?settings=1"}, {"toggle_mode", ""},    {"toggle_sidebar", ""},
      {"check_updates", ""},       {"save", std::nullopt}, {"New", std::nullopt},
  };
  for (const auto& [id, query] : cases) EXPECT_EQ(menu::query_without_window(id), query) << id;
}

TEST(MenuActions, RevealSettingsFolderCreatesItAndOpensIt) {
  testing::TempDir dir;
  FakeApp app;
  manage_all(app);
  // This folder does not exist yet, so the action has to create it. The space in its name shows
  // that the path is escaped in the file URI, as "config%20dir".
  app.set_config_dir(dir / "config dir");
  // Declared before the seam, whose lambda refers to it, so it outlives the launcher.
  std::vector<std::vector<std::string>> started;
  platform::ScopedLauncher seam(
      {.show_items = [](const auto&, std::function<void(bool)> done) { done(true); },
       .start = [&](const std::vector<std::string>& argv) -> std::expected<void, std::string> {
         started.push_back(argv);
         return {};
       }});
  menu::on_menu_event(app, "dev_config_dir");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "config dir"));
  // Stops here if nothing was started, since started[0] would then be out of range.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0],
            (std::vector<std::string>{"xdg-open", "file://" + (dir / "config%20dir").string()}));
}

TEST(Quit, CancelClearsARequestedRestart) {
  FakeApp app;
  manage_all(app);
  app.registry().get<host::Lifecycle>().restart_requested = true;
  auto answer = std::make_shared<testing::RecordedAnswer>();
  shell::Request request{"cancel_quit", Json::object(), "main",
                         testing::recording_responder(answer)};
  host::cancel_quit_command(app, request);
  // The exit steps restart the program whenever this flag is set, so if it stayed set after a
  // cancelled quit, a later plain quit would start the program again.
  EXPECT_FALSE(app.registry().get<host::Lifecycle>().restart_requested.load());
  EXPECT_TRUE(answer->answer.ok);
}

// The Exit steps in a child process, with a waiting update or none, a
// restart requested or not, and an installation that works or fails. The
// program is started again, from the path it was started from (after an
// installation, the new program there), only when a restart was requested;
// an installation or a restart ends the process with status 0, otherwise the
// steps return.
TEST(Quit, ExitStepsInstallTheWaitingUpdateAndRestartOnlyWhenRequested) {
  // A failed installation does not stop a requested restart: that case still ends with 0 and
  // starts the old program. Without a restart request, the steps return and the child ends with 7.
  const struct Case {
    bool restart;
    bool update;
    bool install_fails;
    int status;               // 7: the steps returned
    const char* started;      // what the started program recorded; "" for nothing
    const char* program_now;  // "old" or "new"
  } cases[] = {
      {true, false, false, 0, "old|--x|a b.md|", "old"}, {false, false, false, 7, "", "old"},
      {true, true, false, 0, "new|--x|a b.md|", "new"},  {false, true, false, 0, "", "new"},
      {true, true, true, 0, "old|--x|a b.md|", "old"},   {false, true, true, 7, "", "old"},
  };
  // A shell script stands for the program. printf repeats its format for each argument, so "old",
  // "--x" and "a b.md" are recorded as "old|--x|a b.md|", which also shows that the argument with
  // a space stayed whole.
  const auto program = [](const char* version, const std::filesystem::path& record) {
    return std::string("#!/bin/sh\nprintf '%s|' ") + version + " \"$@\" > '" + record.string() +
           "'\n";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.restart) + std::to_string(c.update) +
                 std::to_string(c.install_fails));
    testing::TempDir dir;
    const auto script = dir / "program";
    const auto record = dir / "record";
    const auto journal = dir / "journal";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before anything runs it.
    std::ofstream(script) << program("old", record);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The exit steps can end the process, so they run in a child and the test runner survives to
    // check the result.
    const pid_t pid = fork();
    if (pid == 0) {
      FakeApp app;
      manage_all(app);
      auto updater = std::make_shared<testing::FakeUpdater>();
      // The child's memory is lost to the parent, so the fake updater writes its calls to a file.
      updater->journal = journal;
      if (c.install_fails) updater->failing_step = "install";
      app.mutable_context().updater = updater;
      app.registry().get<host::Lifecycle>().restart_requested = c.restart;
      if (c.update)
        app.registry().get<shell::updater::PendingInstall>().pending_update =
            shell::updater::DownloadedUpdate{testing::release_of("0.9.0"), program("new", record)};
      char* argv[] = {const_cast<char*>("tavro"), const_cast<char*>("--x"),
                      const_cast<char*>("a b.md"), nullptr};
      // The count leaves out the closing null. The name "tavro" is not handed on as an argument;
      // only the two after it reach the restarted program.
      platform::set_process_arguments(3, argv);
      host::exit_steps(app, host::relauncher_for(script));
      _exit(7);  // the steps returned: the loop would end normally
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string started = c.started;
    // The restarted program may still be running when the child has ended, so its record is polled
    // for up to 100 times 20 ms, about two seconds.
    for (int i = 0; i < 100 && !started.empty() && testing::bytes_of(record) != started; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // When nothing should start, there is nothing to wait for; this short pause gives a wrongly
    // started program time to show itself.
    if (started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(testing::bytes_of(record), started);
    EXPECT_EQ(testing::bytes_of(script), program(c.program_now, record));
    // The install call is journalled even when it fails, and it carries "relaunch" only when a
    // restart was requested.
    const std::string install_call =
        std::string("install 0.9.0") + (c.restart ? " relaunch " : " ") + script.string() + "\n";
    EXPECT_EQ(testing::bytes_of(journal), c.update ? install_call : "");
  }
}

TEST(Quit, TheRestartStartsTheExecutableKeptAtStart) {
  char* argv[] = {const_cast<char*>("tavro"), nullptr};
  platform::set_process_arguments(1, argv);
  // Checked first, because two empty paths would also compare equal below.
  EXPECT_FALSE(platform::process_executable().empty());
  EXPECT_EQ(host::default_relauncher().executable, platform::process_executable());
}

}  // namespace
}  // namespace tavro
