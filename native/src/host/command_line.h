#pragma once
// The paths the program was started with (or that a second launch hands
// over): arguments after the program name that are not options and that name
// an existing file or folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavro::host {

struct PathSource {
  std::vector<std::string> args;  // program name first
  size_t skip = 1;
  std::filesystem::path cwd;  // empty when it could not be read
};

PathSource path_source(std::vector<std::string> args);
PathSource path_source(std::vector<std::string> args, std::filesystem::path cwd);

// The next usable path, or none when the arguments are used up. Empty
// arguments and arguments that are not valid UTF-8 are dropped.
std::optional<std::string> next_path_argument(PathSource& source);

// A path as the page receives it: valid UTF-8, invalid bytes replaced by
// U+FFFD.
std::string to_ui_path(const std::string& path);

}  // namespace tavro::host
