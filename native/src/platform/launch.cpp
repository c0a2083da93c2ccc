/*
 * Starts programs without waiting for them and keeps the replaceable Launcher through which
 * callers reach the desktop. start_detached checks the arguments, spawns the child and leaves its
 * exit to a detached thread. The default Launcher wraps it, and ScopedLauncher swaps that one
 * shared object for its own lifetime.
 */
#include "platform/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "platform/file_manager.h"
#include "platform/os_error.h"

extern char** environ;

namespace tavro::platform {
namespace {

// The thread outlives this call, so it takes the pid by value. Its status is thrown away; waiting
// merely frees the child's process entry.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to spare: the child is running all the same and is only
    // left to the process's end.
  }
}

Launcher& current() {
  static Launcher active{
      .show_items = show_items_over_dbus,
      .start = [](const std::vector<std::string>& argv) -> std::expected<void, std::string> {
        auto pid = start_detached(argv);
        if (!pid) return std::unexpected(pid.error());
        return {};
      },
  };
  return active;
}

}  // namespace

std::expected<int, std::string> start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(os_error_text(EINVAL));
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& arg : argv) {
    // A NUL would silently cut the argument short.
    if (arg.find('\0') != std::string::npos) return std::unexpected(os_error_text(EINVAL));
    // These point into argv's strings, which must stay unchanged until the spawn returns.
    pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  pointers.push_back(nullptr);

  pid_t pid = 0;
  // The error comes back as the result, not through errno.
  const int error = ::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
  if (error != 0) return std::unexpected(os_error_text(error));
  reap_in_background(pid);
  return static_cast<int>(pid);
}

const Launcher& launcher() { return current(); }

// Scopes must end in reverse order of their start, since each one puts back what it found.
ScopedLauncher::ScopedLauncher(Launcher replacement) : previous_(std::move(current())) {
  current() = std::move(replacement);
}

ScopedLauncher::~ScopedLauncher() { current() = std::move(previous_); }

}  // namespace tavro::platform
