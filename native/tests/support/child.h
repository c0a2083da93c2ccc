#pragma once
// Runs a piece of a test in a child process (the GTK shell takes over the
// process it runs in): the child writes what it saw to a pipe, one fact a
// line, and the parent gets those lines with the child's exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tavro::testing {

struct ChildResult {
  std::string lines;
  int status = -1;  // exit status, or 128 + the signal that ended it
};

inline ChildResult in_child(const std::function<void(int fd)>& body, int status_if_returns = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(60);
    body(fds[1]);
    _exit(status_if_returns);
  }
  close(fds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    result.lines.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// One line to the parent.
inline void say(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] auto n = write(fd, text.data(), text.size());
}

}  // namespace tavro::testing
