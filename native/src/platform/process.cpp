/*
 * Keeps one process-wide record of the arguments and the executable's path; the getters return
 * references into it and find it empty until set_process_arguments has run.
 */
#include "platform/process.h"

#include "platform/relaunch.h"

namespace tavro::platform {
namespace {
struct Started {
  std::vector<std::string> arguments;
  std::filesystem::path executable;
};
Started& started() {
  static Started s;
  return s;
}
}  // namespace

void set_process_arguments(int argc, char** argv) {
  auto& s = started();
  s.arguments.assign(argv, argv + argc);
  s.executable = current_executable();
}

const std::vector<std::string>& process_arguments() { return started().arguments; }

const std::filesystem::path& process_executable() { return started().executable; }

}  // namespace tavro::platform
