#pragma once
// Starting the program again: the new copy gets the given arguments, takes
// over nothing the current process holds (the single-instance lock and
// socket are given up and every descriptor is made close-on-exec first), and is never waited for:
// the caller ends at once, so the child is adopted by the system and never left a zombie.
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::platform {

// The running executable, or an empty path when it cannot be determined.
std::filesystem::path current_executable();

// Starts `executable` with argv[0] = program_name and the arguments. True
// when the program was started.
bool relaunch(const std::filesystem::path& executable, const std::string& program_name,
              const std::vector<std::string>& arguments);

}  // namespace tavro::platform
