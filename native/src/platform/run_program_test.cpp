// Running a program to its end without a shell.
#include "platform/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavro::platform {
namespace {

TEST(RunProgram, KeepsBothOutputsApartWithTheExitStatus) {
  // The second "sh" is $0 and the last string is $1, which must come back untouched, with its
  // space, semicolon and $(x).
  auto run = run_program(
      {"sh", "-c", "printf 'out %s' \"$1\"; printf err >&2; exit 3", "sh", "a b; $(x)"});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->out, "out a b; $(x)");
  EXPECT_EQ(run->err, "err");
  EXPECT_EQ(run->exit_status, 3);
}

TEST(RunProgram, ReadsPastTheCapWithoutBlockingAndKeepsItsStart) {
  // A million bytes overfill both the cap and a pipe's usual capacity, so the shell reaches its
  // kill only if the surplus is read. $$ is the shell itself, hence the signal status.
  auto run = run_program({"sh", "-c", "head -c 1000000 /dev/zero; kill -TERM $$"});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->out, std::string(64 * 1024, '\0'));
  EXPECT_EQ(run->exit_status, 128 + 15);
}

TEST(RunProgram, AProgramThatIsNotThereIsENOENT) {
  auto run = run_program({"tavro-no-such-program-anywhere"});
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error(), ENOENT);
  // An empty list is turned down before anything is started.
  EXPECT_EQ(run_program({}).error(), EINVAL);
}

}  // namespace
}  // namespace tavro::platform
