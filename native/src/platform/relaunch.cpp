#include "platform/relaunch.h"

#include "platform/instance_socket.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

extern char** environ;

namespace tavro::platform {
namespace {

// Marks every descriptor above standard error close-on-exec, so a new copy
// inherits no socket, lock or pipe of this one.
void close_on_exec_above_stderr() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, UINT_MAX, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  const long max = ::sysconf(_SC_OPEN_MAX);
  for (long fd = 3; fd < (max > 0 ? max : 4096); ++fd) {
    const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

std::filesystem::path current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

bool relaunch(const std::filesystem::path& executable, const std::string& program_name,
              const std::vector<std::string>& arguments) {
  if (executable.empty()) return false;
  // The new copy must find the lock free and become the running copy, not
  // hand its arguments to this one, which is ending.
  release_instance();
  close_on_exec_above_stderr();
  std::vector<std::string> owned;
  owned.push_back(program_name.empty() ? executable.string() : program_name);
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return ::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace tavro::platform
