#pragma once
// The command line: the options the program takes, and the paths it was
// started with (or that a second launch hands over): arguments after the
// program name that are not options and that name an existing file or
// folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavro::host {

// The program's command line, read once at start.
struct CommandLine {
  std::vector<std::string> arguments;  // as given, the program name first
  bool automation = false;             // "--automation": a WebDriver session may drive it
  // "--dialog-script=FILE": the file choosers answer from FILE. Taken only
  // together with --automation, so no ordinary start can bypass the choosers.
  std::string dialog_script;
};

CommandLine parse_command_line(std::vector<std::string> arguments);

// Arguments read front to back in place: each is looked at once, so a
// hand-over of a million arguments costs a million steps.
struct PathSource {
  std::vector<std::string> args;  // program name first
  size_t next = 1;                // the next argument to look at
  std::filesystem::path cwd;      // empty when it could not be read
};

PathSource path_source(std::vector<std::string> args);
PathSource path_source(std::vector<std::string> args, std::filesystem::path cwd);

// The next usable path, or none when the arguments are used up. Empty
// arguments and arguments that are not valid UTF-8 are dropped.
std::optional<std::string> next_path_argument(PathSource& source);

// A path as the page receives it: valid UTF-8, repaired as every other road
// to the page repairs (platform::utf8_lossy).
std::string to_ui_path(const std::string& path);

}  // namespace tavro::host
