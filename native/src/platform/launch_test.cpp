// Starting programs without a shell, and the system's error texts.
#include "platform/launch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/os_error.h"

namespace tavro::platform {
namespace {

// These texts are compared word for word, so the test expects the untranslated system messages.
TEST(OsError, SystemMessageAndNumber) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

// The last argument only becomes the shell's $0; its $(x) is never run.
TEST(StartDetached, StartsWithoutWaitingAndReapsTheChild) {
  auto pid = start_detached({"sh", "-c", "exit 3", "ignored $(x)"});
  ASSERT_TRUE(pid.has_value()) << pid.error();
  // A zombie still answers kill(pid, 0); a reaped child is gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reaping happens on another thread at an unknown moment, so this polls, giving up after 20
  // seconds.
  while (::kill(*pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(::kill(*pid, 0), -1);
  // errno is still that of the kill one line up: ESRCH says the process is gone, where EPERM would
  // mean it exists.
  EXPECT_EQ(errno, ESRCH);
}

TEST(StartDetached, AnswersTheSystemErrorWhenNothingCanStart) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the string; a plain literal would arrive as just "a" and be
  // accepted.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/nonexistent/program"}, "No such file or directory (os error 2)"},
      {{"tavro-no-such-program-anywhere"}, "No such file or directory (os error 2)"},
      {{}, "Invalid argument (os error 22)"},
      {{"true", "a\0b"s}, "Invalid argument (os error 22)"},
  };
  for (const auto& [argv, error] : cases) {
    auto pid = start_detached(argv);
    ASSERT_FALSE(pid.has_value());
    EXPECT_EQ(pid.error(), error);
  }
}

}  // namespace
}  // namespace tavro::platform
