#pragma once
// Starting other programs: always from an argument vector, never through a
// shell, without waiting for them.
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace tavro::platform {

// Starts argv[0] (looked up on PATH when it holds no '/') with these
// arguments and returns at once with the child's process id. A thread of
// its own waits for the child, so it never lingers as a zombie. Answers the
// system error text when the program cannot be started.
std::expected<int, std::string> start_detached(const std::vector<std::string>& argv);

// What the program uses to hand things to the desktop. Tests replace it with
// ScopedLauncher so that nothing is started for real.
struct Launcher {
  // Asks the desktop's file manager to show these items (file URIs) and
  // returns at once; `done` runs later, on the caller's main context, with
  // false when no file-manager service could be reached.
  std::function<void(const std::vector<std::string>& uris, std::function<void(bool shown)> done)>
      show_items;
  // start_detached without the process id.
  std::function<std::expected<void, std::string>(const std::vector<std::string>& argv)> start;
};

const Launcher& launcher();

class ScopedLauncher {
 public:
  explicit ScopedLauncher(Launcher replacement);
  ~ScopedLauncher();
  ScopedLauncher(const ScopedLauncher&) = delete;
  ScopedLauncher& operator=(const ScopedLauncher&) = delete;

 private:
  Launcher previous_;
};

}  // namespace tavro::platform
