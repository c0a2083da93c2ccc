// Selecting a command's row by its exact name and answering every request
// once, whatever the handler does.
#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/fake_app.h"

namespace tavro::shell {
namespace {

using tavro::testing::FakeApp;
using tavro::testing::RecordedAnswer;

// What one dispatch left behind. The answer is shared because a pooled task may fill it in after
// call() has returned.
struct Call {
  bool handled = false;
  bool answered_on_return = false;
  std::shared_ptr<RecordedAnswer> answer = std::make_shared<RecordedAnswer>();
};

Call call(AppHandle& app, std::string command, std::span<const CommandRow> table) {
  Call out;
  Request request{std::move(command), Json::object(), "main",
                  tavro::testing::recording_responder(out.answer)};
  out.handled = dispatch_from(table, app, request);
  // For a TaskPool row the request has been moved into the task by now, so this flag is meaningful
  // only for Caller rows and for names that match no row.
  out.answered_on_return = request.responder.answered();
  return out;
}

// Answering with the thread's id lets a test see where the handler ran.
void answers_its_thread(AppHandle&, Request& request) {
  std::ostringstream id;
  id << std::this_thread::get_id();
  request.responder.resolve(id.str());
}
void throws(AppHandle&, Request&) { throw std::runtime_error("boom"); }
// Not a std::exception, so it reaches the catch-all branch of the dispatcher, which has no message
// to pass on.
void throws_a_number(AppHandle&, Request&) { throw 42; }
void answers_then_throws(AppHandle&, Request& request) {
  request.responder.resolve(1);
  throw std::runtime_error("late");
}

TEST(CommandTable, NamesMatchExactly) {
  FakeApp app;
  const CommandRow table[] = {{"read_file", answers_its_thread, RunsOn::Caller}};
  // Near misses in case, surrounding blanks and length, so that neither folding, trimming nor
  // prefix matching could slip in.
  for (const char* name : {"Read_File", "read_file ", " read_file", "READ_FILE", "", "open_file",
                           "read_fil", "read_filex"}) {
    SCOPED_TRACE(name);
    const auto c = call(app, name, table);
    EXPECT_FALSE(c.handled);
    // An unmatched request must be left unanswered, since the shell still has to give its own "not
    // found" answer.
    EXPECT_FALSE(c.answered_on_return);
  }
  const auto c = call(app, "read_file", table);
  EXPECT_TRUE(c.handled);
  EXPECT_TRUE(c.answered_on_return);
}

TEST(CommandTable, TasksRunOnThePoolAndAnswerWhenTheyEnd) {
  FakeApp app;
  const CommandRow table[] = {{"task", answers_its_thread, RunsOn::TaskPool},
                              {"task_throws", throws, RunsOn::TaskPool}};
  const auto task = call(app, "task", table);
  const auto failing = call(app, "task_throws", table);
  EXPECT_TRUE(task.handled);
  EXPECT_TRUE(failing.handled);
  // The pool may still be running both handlers until this returns, so the answers are read only
  // afterwards.
  app.wait_for_tasks();
  ASSERT_EQ(task.answer->count, 1);
  std::ostringstream here;
  here << std::this_thread::get_id();
  // A different id proves that the handler did not run on the thread that dispatched it.
  EXPECT_NE(task.answer->answer.value, here.str());
  ASSERT_EQ(failing.answer->count, 1);
  // The exception is caught inside the task and reaches the page as an answer, not as a failure of
  // the pool's thread.
  EXPECT_EQ(failing.answer->answer.error, "boom");
}

TEST(CommandTable, WhatAHandlerThrowsBecomesItsOneAnswer) {
  FakeApp app;
  const CommandRow table[] = {{"throws", throws, RunsOn::Caller},
                              {"throws_a_number", throws_a_number, RunsOn::Caller},
                              {"answers_then_throws", answers_then_throws, RunsOn::Caller}};
  const auto a = call(app, "throws", table);
  const auto b = call(app, "throws_a_number", table);
  const auto c = call(app, "answers_then_throws", table);
  ASSERT_EQ(a.answer->count, 1);
  EXPECT_EQ(a.answer->answer.error, "boom");
  ASSERT_EQ(b.answer->count, 1);
  EXPECT_FALSE(b.answer->answer.ok);
  // The handler resolves with 1 and then throws, so the dispatcher tries to reject with "late".
  // The count of 1 and the ok flag show that the first answer stands.
  ASSERT_EQ(c.answer->count, 1);
  EXPECT_TRUE(c.answer->answer.ok);
}

}  // namespace
}  // namespace tavro::shell
