/*
 * Runs a program to its end and returns its two outputs and exit status. run_program connects two
 * pipes to the child, closes its own writing ends, lets drain read until both pipes end, and only
 * then collects the status. Pipe and Actions release their resources on every return.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace tavro::platform {
namespace {

constexpr std::size_t kOutputCap = 64 * 1024;

// Owns both descriptors, so copying is deleted: two owners would close the same number twice.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool open() {
    int ends[2];
    // Close-on-exec keeps these ends out of the child, except for the copies made as its outputs.
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void close_write() {
    ::close(write);
    write = -1;
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

struct Actions {
  posix_spawn_file_actions_t actions;
  Actions() { posix_spawn_file_actions_init(&actions); }
  ~Actions() { posix_spawn_file_actions_destroy(&actions); }
};

// Reads both pipes until each is closed; what goes beyond the cap is read
// and dropped, so a talkative program never blocks on a full pipe.
void drain(Pipe& out_pipe, Pipe& err_pipe, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_pipe.read, POLLIN, 0}, {err_pipe.read, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll skips a negative descriptor and clears its revents, so a finished pipe is not read
        // or counted again.
        fds[i].fd = -1;
        --open;
        continue;
      }
      std::string& sink = *sinks[i];
      // Appends only what still fits: with 65000 bytes kept and 4096 read, 65536 - 65000 = 536 are
      // added. At the cap it adds none.
      sink.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n),
                                                kOutputCap - std::min(kOutputCap, sink.size())));
    }
  }
}

}  // namespace

std::expected<ProgramOutput, int> run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(EINVAL);
  std::vector<char*> pointers;
  for (const auto& arg : argv) {
    // A NUL would silently cut the argument short.
    if (arg.find('\0') != std::string::npos) return std::unexpected(EINVAL);
    pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  pointers.push_back(nullptr);

  Pipe out_pipe, err_pipe;
  if (!out_pipe.open() || !err_pipe.open()) return std::unexpected(errno);

  Actions actions;
  posix_spawn_file_actions_addopen(&actions.actions, 0, "/dev/null", O_RDONLY, 0);
  // dup2 leaves the copy without close-on-exec, so descriptors 1 and 2 survive into the new
  // program.
  posix_spawn_file_actions_adddup2(&actions.actions, out_pipe.write, 1);
  posix_spawn_file_actions_adddup2(&actions.actions, err_pipe.write, 2);

  pid_t pid = 0;
  const int error =
      ::posix_spawnp(&pid, pointers[0], &actions.actions, nullptr, pointers.data(), environ);
  if (error != 0) return std::unexpected(error);
  // Only the child holds the writing ends now, so the reads end with it.
  out_pipe.close_write();
  err_pipe.close_write();

  ProgramOutput output;
  // Draining comes before waiting: a child stuck on a full pipe would never exit, and waitpid
  // would never return.
  drain(out_pipe, err_pipe, output.out, output.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(errno);
  }
  // An exit with 3 stays 3; an end by SIGTERM (15) becomes 143.
  output.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return output;
}

}  // namespace tavro::platform
