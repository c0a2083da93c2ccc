// Selecting commands, reading their arguments and answering every request once.
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/launch.h"
#include "support/fake_app.h"
#include "support/host_records.h"
#include "support/temp_dir.h"

namespace tavro::commands {
namespace {

namespace fs = std::filesystem;
using tavro::testing::FakeApp;
using tavro::testing::RecordedAnswer;
using tavro::testing::TempDir;

// The outcome of one dispatch, with the answer on the heap so that it keeps its address when the
// Call is returned.
struct Call {
  bool handled = false;
  // Whether the responder had been used when the dispatch came back. It is meant for requests that
  // stay with the caller: a task row moves the request away. Only NamesMatchExactly reads it, and
  // there the request is declined.
  bool answered_on_return = false;
  std::shared_ptr<RecordedAnswer> answer = std::make_shared<RecordedAnswer>();
};

// Dispatches over the real table unless a test passes its own rows, which lets the tests further
// down try handlers that throw or run as tasks.
Call call(shell::AppHandle& app, std::string command, Json args,
          std::span<const CommandRow> table = command_table()) {
  Call out;
  shell::Request request{std::move(command), std::move(args), "main",
                         tavro::testing::recording_responder(out.answer)};
  out.handled = dispatch_from(table, app, request);
  out.answered_on_return = request.responder.answered();
  return out;
}

// Runs the test inside a fresh working folder, so that relative paths in
// junk arguments land there, with a launcher that starts nothing.
class Dispatcher : public ::testing::Test {
 protected:
  // The host's records must be in place before a command runs, and the working folder must be the
  // temporary one before a relative path is used.
  void SetUp() override {
    testing::manage_host_records(app.records());
    fs::current_path(dir.path());
  }
  // Goes back before the members, and with them `dir`, are destroyed.
  void TearDown() override { fs::current_path(previous); }
  FakeApp app;
  TempDir dir;
  // Initialised before SetUp runs, so it still holds the original working folder.
  fs::path previous = fs::current_path();
  platform::ScopedLauncher quiet{{
      .show_items = [](const std::vector<std::string>&) { return true; },
      .start = [](const std::vector<std::string>&) -> std::expected<void, std::string> {
        return {};
      },
  }};
};

// dispatch_from compares with ==, so a change of case, a space at either end, a name cut short or
// one made longer all miss their row.
TEST_F(Dispatcher, NamesMatchExactly) {
  for (const char* name : {"Read_File", "read_file ", " read_file", "READ_FILE", "", "open_file",
                           "read_fil", "read_filex"}) {
    SCOPED_TRACE(name);
    const auto c = call(app, name, Json::object());
    EXPECT_FALSE(c.handled);
    // A declined request must stay unanswered, because the shell gives the "not found" answer
    // itself.
    EXPECT_FALSE(c.answered_on_return);
  }
}

TEST_F(Dispatcher, ArgumentErrors) {
  struct Case {
    const char* command;
    Json args;
    std::string error;  // exact, or the start of it when `prefix`
    bool prefix;
  };
  const Case cases[] = {
      {"read_file", Json::object(),
       "invalid args `path` for command `read_file`: command read_file missing required key path",
       false},
      {"save_file",
       {{"path", "kept.md"}},
       "invalid args `text` for command `save_file`: command save_file missing required key text",
       false},
      {"save_file",
       {{"path", "kept.md"}, {"text", "x"}},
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
       {{"path", "kept.md"}, {"text", true}, {"eol", 1}},
       "invalid args `text` for command `save_file`: ",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    // No wait is needed before reading the answer: the three commands used here have runs_as_task
    // false, so their handlers run to the end inside the dispatch.
    const auto result = call(app, c.command, c.args);
    EXPECT_TRUE(result.handled);
    ASSERT_EQ(result.answer->count, 1);
    EXPECT_FALSE(result.answer->answer.ok);
    const std::string& error = result.answer->answer.error;
    if (c.prefix) {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
      // Keeps the two faults apart: a key that is present with a wrong value, null included, must
      // not be called missing.
      EXPECT_EQ(error.find("missing required key"), std::string::npos) << error;
      EXPECT_GT(error.size(), c.error.size()) << "the reader's own description follows";
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
  // The save_file cases name this file relative to the working folder, which is `dir`, so a write
  // made before all the arguments were checked would show up here.
  EXPECT_FALSE(fs::exists(dir / "kept.md"));
}

TEST_F(Dispatcher, AnswersValuesAndIgnoresUnknownKeys) {
  std::ofstream(dir / "a.md") << "hi\r\n";
  // The relative path resolves because SetUp moved into `dir`. The handler does not ask for
  // `extra`, so that key has no effect.
  const auto read = call(app, "read_file", {{"path", "a.md"}, {"extra", {1, 2}}});
  ASSERT_EQ(read.answer->count, 1);
  ASSERT_TRUE(read.answer->answer.ok) << read.answer->answer.error;
  EXPECT_EQ(read.answer->answer.value.dump(), R"({"text":"hi\r\n","writable":true,"eol":"\r\n"})");

  const auto saved = call(app, "save_file", {{"path", "b.md"}, {"text", "x\n"}, {"eol", "\r\n"}});
  ASSERT_TRUE(saved.answer->answer.ok) << saved.answer->answer.error;
  // A successful save has no value to give, so it answers null.
  EXPECT_TRUE(saved.answer->answer.value.is_null());

  // The parent folder is missing and is not created, which gives the system's error number 2,
  // ENOENT.
  const auto missing = call(app, "create_file", {{"path", "nowhere/c.md"}});
  EXPECT_FALSE(missing.answer->answer.ok);
  EXPECT_EQ(missing.answer->answer.error, "No such file or directory (os error 2)");
}

TEST_F(Dispatcher, EveryCommandAnswersOnceWhateverItsArguments) {
  using namespace std::string_literals;
  const char* keys[] = {"path", "text", "eol", "from", "to"};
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
  // The empty object plus one set for each of the 13 junk values makes 14 sets; over the 10 rows
  // of kCommands that is 140 dispatches.
  std::vector<Json> arg_sets{Json::object()};
  for (const auto& value : junk) {
    Json all = Json::object();
    for (const char* key : keys) all[key] = value;
    arg_sets.push_back(all);
  }
  for (const auto& row : command_table()) {
    for (const auto& args : arg_sets) {
      SCOPED_TRACE(std::string(row.name) + " " +
                   args.dump(-1, ' ', false, Json::error_handler_t::replace));
      const auto c = call(app, std::string(row.name), args);
      // save_settings is the one row that runs as a task, so its answer can come after the
      // dispatch has returned.
      app.wait_for_tasks();
      EXPECT_TRUE(c.handled);
      EXPECT_EQ(c.answer->count, 1);
    }
  }
}

// Answers with the id of the thread it runs on, as text, so that a test can compare it with its
// own.
void answers_its_thread(shell::AppHandle&, shell::Request& request) {
  std::ostringstream id;
  id << std::this_thread::get_id();
  request.responder.resolve(id.str());
}
void throws(shell::AppHandle&, shell::Request&) { throw std::runtime_error("boom"); }
// Throws something that is not a std::exception, to reach the catch (...) branch of run_guarded.
void throws_a_number(shell::AppHandle&, shell::Request&) { throw 42; }
// Makes run_guarded call reject on a responder that is already used; the first answer must stand.
void answers_then_throws(shell::AppHandle&, shell::Request& request) {
  request.responder.resolve(1);
  throw std::runtime_error("late");
}

TEST_F(Dispatcher, TasksRunOnThePoolAndAnswerWhenTheyEnd) {
  const CommandRow table[] = {{"task", answers_its_thread, true}, {"task_throws", throws, true}};
  const auto task = call(app, "task", {{"path", 1}}, table);
  const auto failing = call(app, "task_throws", Json::object(), table);
  EXPECT_TRUE(task.handled);
  EXPECT_TRUE(failing.handled);
  // Nothing may be read from either answer before this, since the pool's threads may still be
  // writing them.
  app.wait_for_tasks();
  ASSERT_EQ(task.answer->count, 1);
  std::ostringstream here;
  here << std::this_thread::get_id();
  // A different id proves that the handler did not run on the dispatching thread.
  EXPECT_NE(task.answer->answer.value, here.str());
  ASSERT_EQ(failing.answer->count, 1);
  // The throw happens inside the pool's task, so this shows that run_guarded wraps the handler
  // there too and not just on the direct path.
  EXPECT_EQ(failing.answer->answer.error, "boom");
}

TEST_F(Dispatcher, WhatAHandlerThrowsBecomesItsOneAnswer) {
  const CommandRow table[] = {{"throws", throws, false},
                              {"throws_a_number", throws_a_number, false},
                              {"answers_then_throws", answers_then_throws, false}};
  const auto a = call(app, "throws", Json::object(), table);
  const auto b = call(app, "throws_a_number", Json::object(), table);
  const auto c = call(app, "answers_then_throws", Json::object(), table);
  ASSERT_EQ(a.answer->count, 1);
  EXPECT_EQ(a.answer->answer.error, "boom");
  ASSERT_EQ(b.answer->count, 1);
  // The value thrown carries no text of its own, so only the failure is checked here, not the
  // wording.
  EXPECT_FALSE(b.answer->answer.ok);
  ASSERT_EQ(c.answer->count, 1);
  // The handler resolved before it threw, so the one recorded answer is the success and "late" is
  // dropped.
  EXPECT_TRUE(c.answer->answer.ok);
}

}  // namespace
}  // namespace tavro::commands
