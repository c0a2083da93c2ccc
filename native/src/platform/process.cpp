#include "platform/process.h"

namespace tavro::platform {
namespace {
std::vector<std::string>& arguments() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void set_process_arguments(int argc, char** argv) {
  auto& args = arguments();
  args.assign(argv, argv + argc);
}

const std::vector<std::string>& process_arguments() { return arguments(); }

}  // namespace tavro::platform
