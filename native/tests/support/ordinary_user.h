#pragma once
// Tests of what an ordinary user may not do (write a read-only file, read an
// unreadable one, create a file in a read-only folder) mean nothing as root,
// who may do all of it. As root, such a test hands its fixtures to the
// unprivileged user "nobody" and runs its checks in a child process that has
// become that user; as anyone else it runs them as itself.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

namespace tavro::testing {

struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
};

// Why a test is skipped when there is no one to run it as.
inline constexpr const char* kNoOrdinaryUser =
    "running as root and this system has no unprivileged user \"nobody\" to run as";

// This user when not root; otherwise "nobody", or none when there is no such
// user.
inline std::optional<OrdinaryUser> ordinary_user() {
  if (::geteuid() != 0) return OrdinaryUser{::geteuid(), ::getegid()};
  const passwd* entry = ::getpwnam("nobody");
  if (!entry || entry->pw_uid == 0) return std::nullopt;
  return OrdinaryUser{entry->pw_uid, entry->pw_gid};
}

// Makes the user own the folder and everything in it (links themselves, not
// their targets), as if they had made it.
inline void hand_over(const std::filesystem::path& root, const OrdinaryUser& user) {
  if (::geteuid() == user.uid) return;
  ASSERT_EQ(::lchown(root.c_str(), user.uid, user.gid), 0) << root;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    ASSERT_EQ(::lchown(entry.path().c_str(), user.uid, user.gid), 0) << entry.path();
}

// Runs the checks as the user: here when this process already is that user,
// otherwise in a child process that drops every privilege for it first. A
// failing check in the child prints as usual and fails the test.
inline void run_as(const OrdinaryUser& user, const std::function<void()>& checks) {
  if (::geteuid() == user.uid) return checks();
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(60);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0 || ::geteuid() != user.uid) {
      std::perror("dropping to the ordinary user");
      ::_exit(2);
    }
    checks();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the checks run as uid " << user.uid << " failed (see above); status " << status;
}

}  // namespace tavro::testing
