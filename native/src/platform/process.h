#pragma once
// The process's own argument list, kept once at start for the command-line
// filter and for starting the program again.
#include <string>
#include <vector>

namespace tavro::platform {

void set_process_arguments(int argc, char** argv);
const std::vector<std::string>& process_arguments();

}  // namespace tavro::platform
