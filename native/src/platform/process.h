#pragma once
// The process's own argument list and executable, kept once at start for the
// command-line filter and for starting the program again.
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::platform {

// Keeps the arguments and the path of the running executable. The path is
// read now, while it still names this program: once an update has been
// renamed over it, the system reports the running image as "<path> (deleted)".
void set_process_arguments(int argc, char** argv);
const std::vector<std::string>& process_arguments();
// The executable's path at start; empty when it could not be determined.
const std::filesystem::path& process_executable();

}  // namespace tavro::platform
