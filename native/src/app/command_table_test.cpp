// The program's command table: every subsystem's rows, each command reading
// its arguments and answering every request once.
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/wiring.h"
#include "platform/launch.h"
#include "support/fake_app.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "workspace/watch.h"

namespace tavro::app {
namespace {

namespace fs = std::filesystem;
using tavro::testing::FakeApp;
using tavro::testing::RecordedAnswer;
using tavro::testing::TempDir;

// What one dispatch gave back. The answer sits behind a shared_ptr, so its address stays the same
// when the Call is returned and an answer that comes later can still be recorded in it.
struct Call {
  // What dispatch_command returned: whether the name was found in the table, which says nothing
  // about the success of the command.
  bool handled = false;
  std::shared_ptr<RecordedAnswer> answer = std::make_shared<RecordedAnswer>();
};

// Sends one command in the name of window "main". Some commands answer from a task, so the answer
// may not be there yet on return: call app.wait_for_tasks() before reading it, unless the command
// is known to answer during the dispatch.
Call call(shell::AppHandle& app, std::string command, Json args) {
  Call out;
  shell::Request request{std::move(command), std::move(args), "main",
                         tavro::testing::recording_responder(out.answer)};
  out.handled = dispatch_command(app, request);
  return out;
}

// Runs the test inside a fresh working folder, so that relative paths in
// junk arguments land there, with a launcher that starts nothing, and with
// the home and data folders there and no xdg-mime to find, so that making
// Tavro the default app changes nothing of the user's.
class Dispatcher : public ::testing::Test {
 protected:
  // The shared state must be registered before the first dispatch; EveryPathArgumentMustBeAbsolute
  // also reads the Watchers back from this registry.
  void SetUp() override {
    manage_all_shared_state(app.registry());
    fs::current_path(dir.path());
  }
  // Runs before the members are destroyed, so the process has already left the folder when `dir`
  // goes.
  void TearDown() override { fs::current_path(previous); }
  FakeApp app;
  // Must stay above the environment guards: members are initialised in order of declaration and
  // each guard calls dir.path(). Destruction runs the other way, so the guards end before `dir`
  // does.
  TempDir dir;
  // Taken while the fixture is constructed, which is before SetUp changes the working folder.
  fs::path previous = fs::current_path();
  tavro::testing::ScopedEnv home{"HOME", dir.path().c_str()};
  tavro::testing::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").c_str()};
  tavro::testing::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").c_str()};
  tavro::testing::ScopedEnv path{"PATH", (dir.path() / "no-programs").c_str()};
  platform::ScopedLauncher quiet{{
      .show_items = [](const std::vector<std::string>&,
                       std::function<void(bool)> done) { done(true); },
      .start = [](const std::vector<std::string>&) -> std::expected<void, std::string> {
        // An empty std::expected<void, ...> holds success, so callers are told that the program
        // started.
        return {};
      },
  }};
};

TEST(CommandTable, JoinsEverySubsystemsRowsOnce) {
  std::vector<std::string> names;
  for (const auto& row : command_table()) names.emplace_back(row.name);
  // Sorting makes the test independent of the order of subsystems in join_rows. The expected list
  // is not sorted by code, so a new command's name must be put in its alphabetical place there.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(
      names,
      (std::vector<std::string>{
          "cancel_quit",      "claim_update_check", "count_markdown",     "create_dir",
          "create_file",      "default_app_status", "download_update",    "load_recents",
          "load_settings",    "make_default_app",   "open_new_window",    "read_dir_tree",
          "read_file",        "rename_path",        "report_window_docs", "restart_for_update",
          "reveal_in_finder", "save_file",          "save_recents",       "save_settings",
          "set_watch",        "window_ready"}));
}

// Covers two faults. For a missing key the whole message is fixed; for a value of the wrong type
// only the part up to the colon is, and the reader's wording follows it. A null value counts as
// the wrong type, not as missing. Where several arguments are bad, the first one read is reported:
// save_file with `text` true and `eol` 1 names `text`.
TEST_F(Dispatcher, ArgumentErrors) {
  struct Case {
    const char* command;
    Json args;
    std::string error;  // exact, or the start of it when `prefix`
    bool prefix;
  };
  // An absolute path, so that the path check passes and the error comes from the argument each
  // case is about.
  const std::string kept = (dir / "kept.md").string();
  const Case cases[] = {
      {"read_file", Json::object(),
       "invalid args `path` for command `read_file`: command read_file missing required key path",
       false},
      {"save_file",
       {{"path", kept}},
       "invalid args `text` for command `save_file`: command save_file missing required key text",
       false},
      {"save_file",
       {{"path", kept}, {"text", "x"}},
       "invalid args `eol` for command `save_file`: command save_file missing required key eol",
       false},
      {"rename_path",
       {{"to", "x"}},
       "invalid args `from` for command `rename_path`: command rename_path missing required key "
       "from",
       false},
      {"read_file", {{"path", 5}}, "invalid args `path` for command `read_file`: ", true},
      {"read_file", {{"path", nullptr}}, "invalid args `path` for command `read_file`: ", true},
      {"rename_path", {{"from", 1}}, "invalid args `from` for command `rename_path`: ", true},
      {"save_file",
       {{"path", kept}, {"text", true}, {"eol", 1}},
       "invalid args `text` for command `save_file`: ",
       true},
      {"read_dir_tree", Json::object(),
       "invalid args `path` for command `read_dir_tree`: command read_dir_tree missing required "
       "key path",
       false},
      {"count_markdown", {{"path", 5}}, "invalid args `path` for command `count_markdown`: ", true},
      {"save_recents",
       {{"path", kept}},
       "invalid args `recents` for command `save_recents`: command save_recents missing required "
       "key recents",
       false},
      {"save_recents",
       {{"recents", {{{"path", "p"}, {"name", "n"}, {"isFile", false}}}}},
       "invalid args `recents` for command `save_recents`: ",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    const auto result = call(app, c.command, c.args);
    // read_file, for one, answers from a task, so the count is final only after this wait.
    app.wait_for_tasks();
    EXPECT_TRUE(result.handled);
    // Stops the test here if no answer came, since the fields checked below would then mean
    // nothing.
    ASSERT_EQ(result.answer->count, 1);
    EXPECT_FALSE(result.answer->answer.ok);
    const std::string& error = result.answer->answer.error;
    if (c.prefix) {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
      EXPECT_EQ(error.find("missing required key"), std::string::npos) << error;
      EXPECT_GT(error.size(), c.error.size()) << "the reader's own description follows";
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
  // Several save_file cases named this path. No file may exist, which shows that every argument is
  // checked before anything is written.
  EXPECT_FALSE(fs::exists(dir / "kept.md"));
}

TEST_F(Dispatcher, AnswersValuesAndIgnoresUnknownKeys) {
  // The CRLF ending must come back unchanged in `text` and also be reported as `eol`.
  std::ofstream(dir / "a.md") << "hi\r\n";
  const auto read = call(app, "read_file", {{"path", (dir / "a.md").string()}, {"extra", {1, 2}}});
  app.wait_for_tasks();
  ASSERT_EQ(read.answer->count, 1);
  ASSERT_TRUE(read.answer->answer.ok) << read.answer->answer.error;
  // Comparing the dumped text rather than the values also fixes the order of the keys: text,
  // writable, eol.
  EXPECT_EQ(read.answer->answer.value.dump(), R"({"text":"hi\r\n","writable":true,"eol":"\r\n"})");

  const auto saved =
      call(app, "save_file", {{"path", (dir / "b.md").string()}, {"text", "x\n"}, {"eol", "\r\n"}});
  // There is no wait before this read, so the test relies on save_file answering before the
  // dispatch returns.
  ASSERT_TRUE(saved.answer->answer.ok) << saved.answer->answer.error;
  EXPECT_TRUE(saved.answer->answer.value.is_null());

  // The folder "nowhere" does not exist and create_file does not make parent folders, so the
  // answer carries the system's ENOENT text with its number, 2.
  const auto missing = call(app, "create_file", {{"path", (dir / "nowhere" / "c.md").string()}});
  EXPECT_FALSE(missing.answer->answer.ok);
  EXPECT_EQ(missing.answer->answer.error, "No such file or directory (os error 2)");
}

// A big note takes a while to read: it is read off the thread that
// dispatches, so that the other windows' commands are answered meanwhile.
TEST_F(Dispatcher, ReadsANoteOffTheDispatchingThread) {
  std::ofstream(dir / "a.md") << "hi\n";
  // A default-constructed id stands for no thread. The first check below therefore shows that an
  // answer came at all, and the second that it came from a thread other than this one.
  std::thread::id answered_on;
  shell::Request request{
      "read_file",
      {{"path", (dir / "a.md").string()}},
      "main",
      shell::Responder([&](shell::Answer) { answered_on = std::this_thread::get_id(); })};
  EXPECT_TRUE(dispatch_command(app, request));
  app.wait_for_tasks();
  EXPECT_NE(answered_on, std::thread::id());
  EXPECT_NE(answered_on, std::this_thread::get_id());
}

// Every argument that names a file must be an absolute path: anything else
// (a relative path, a date turned to text, an empty text, a path cut by a
// NUL byte) is refused before the file system is touched, so nothing lands
// in the program's own working folder. The rows without a path are listed,
// so that a new command must be placed in one table or the other.
TEST_F(Dispatcher, EveryPathArgumentMustBeAbsolute) {
  using namespace std::string_literals;
  // One row for each path argument, so a command with two of them, such as rename_path, has two
  // rows.
  struct Case {
    const char* command;
    const char* key;
    Json args;  // the other arguments, valid
    // True when the key takes an array of paths instead of a single one.
    bool list = false;
  };
  // Doubles as the valid other path for rename_path, so that only the argument under test can be
  // refused.
  const std::string real = (dir / "real.md").string();
  const Case cases[] = {
      {"read_file", "path", Json::object()},
      {"save_file", "path", {{"text", "x"}, {"eol", "\n"}}},
      {"create_file", "path", Json::object()},
      {"create_dir", "path", Json::object()},
      {"rename_path", "from", {{"to", real}}},
      {"rename_path", "to", {{"from", real}}},
      {"reveal_in_finder", "path", Json::object()},
      {"read_dir_tree", "path", Json::object()},
      {"count_markdown", "path", Json::object()},
      {"set_watch", "root", {{"files", Json::array()}}},
      {"set_watch", "files", {{"root", nullptr}}, true},
      {"report_window_docs", "root", {{"docs", Json::array()}}},
      {"report_window_docs", "docs", {{"root", nullptr}}, true},
  };
  const std::set<std::string> without_paths{
      "cancel_quit",        "claim_update_check", "default_app_status", "download_update",
      "load_recents",       "load_settings",      "make_default_app",   "open_new_window",
      "restart_for_update", "save_recents",       "save_settings",      "window_ready"};
  for (const auto& row : command_table()) {
    const bool listed = std::any_of(std::begin(cases), std::end(cases),
                                    [&](const Case& c) { return row.name == c.command; });
    // On two bools, EXPECT_NE is an exclusive or: a command named in neither table fails, and so
    // does one named in both.
    EXPECT_NE(listed, without_paths.contains(std::string(row.name))) << row.name;
  }
  // The file really exists, so a rename from it could succeed if a bad `to` were let through, and
  // the folder listing at the end would show it.
  std::ofstream(real) << "r";
  // The last value starts as an absolute path, but a C call would stop at its NUL and see only
  // ".../made". The `s` suffix is needed to keep the bytes after the NUL in the string.
  const std::string not_paths[] = {
      "a.md",   "1970-01-01T00:00:00.000Z",         "", "./a.md", "~/a.md",
      "a/../b", dir.path().string() + "/made\0.md"s};
  for (const auto& c : cases) {
    for (const auto& value : not_paths) {
      Json args = c.args;
      // In a list the bad value comes second, after a good path, so a check of the first element
      // alone would not pass.
      args[c.key] = c.list ? Json::array({real, value}) : Json(value);
      SCOPED_TRACE(std::string(c.command) + " " +
                   args.dump(-1, ' ', false, Json::error_handler_t::replace));
      const auto result = call(app, c.command, args);
      app.wait_for_tasks();
      ASSERT_EQ(result.answer->count, 1);
      EXPECT_FALSE(result.answer->answer.ok);
      EXPECT_TRUE(result.answer->answer.error.starts_with(
          "invalid args `"s + c.key + "` for command `" + c.command + "`: not an absolute path"))
          << result.answer->answer.error;
    }
  }
  // The clear text names the value it refused.
  const auto date = call(app, "create_file", {{"path", "1970-01-01T00:00:00.000Z"}});
  EXPECT_EQ(date.answer->answer.error,
            "invalid args `path` for command `create_file`: not an absolute path: "
            "\"1970-01-01T00:00:00.000Z\"");
  // Nothing was made, renamed or watched in the working folder.
  std::vector<std::string> left;
  // The iteration order of a directory is unspecified, hence the sort before comparing.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"real.md"}));
  // call() sends every request as "main", so a set_watch that got through would have left its
  // entry under that label.
  EXPECT_EQ(app.registry().get<workspace::Watchers>().window_watchers.count("main"), 0u);
}

TEST_F(Dispatcher, EveryCommandAnswersOnceWhateverItsArguments) {
  using namespace std::string_literals;
  // Each junk value is given to all these keys at once; a command picks out the ones it reads and
  // ignores the others.
  const char* keys[] = {"path", "text", "eol", "from", "to", "recents"};
  const Json junk[] = {7,
                       nullptr,
                       true,
                       Json::array(),
                       Json::object(),
                       "",
                       "\0"s,
                       "..",
                       "/",
                       "-x",
                       "$(x) 'q' \"d\"",
                       std::string(5000, 'a'),
                       "\xEF\xBF\xBF/\\"};
  // Starts with the empty object, the case where every key is missing. With the 13 junk values
  // that makes 14 sets, so 22 commands give 308 pairs, of which the walk rule below skips 4.
  std::vector<Json> arg_sets{Json::object()};
  for (const auto& value : junk) {
    Json all = Json::object();
    for (const char* key : keys) all[key] = value;
    arg_sets.push_back(all);
  }
  for (const auto& row : command_table()) {
    for (const auto& args : arg_sets) {
      // The folder walks would read the whole disk from "/" or "..".
      const bool walk = row.name == "read_dir_tree" || row.name == "count_markdown";
      // For the empty set, value() falls back to null, which equals neither text, so the walks
      // still run without a path.
      if (walk && (args.value("path", Json()) == "/" || args.value("path", Json()) == ".."))
        continue;
      SCOPED_TRACE(std::string(row.name) + " " +
                   args.dump(-1, ' ', false, Json::error_handler_t::replace));
      const auto c = call(app, std::string(row.name), args);
      // Waiting in each round lets an answer from a task count, and keeps one command's tasks from
      // running into the next round.
      app.wait_for_tasks();
      EXPECT_TRUE(c.handled);
      // Zero would leave the page's call pending, and two would mean that a command answered again
      // after its first answer.
      EXPECT_EQ(c.answer->count, 1);
    }
  }
}

}  // namespace
}  // namespace tavro::app
