/*
 * Reads the program's options and walks its arguments for existing paths. A PathSource carries the
 * position between calls, so repeated calls to next_path_argument yield one path after another
 * until none is left.
 */
#include "host/command_line.h"

#include "platform/utf8.h"

#include <sys/stat.h>

namespace tavro::host {
namespace fs = std::filesystem;

CommandLine parse_command_line(std::vector<std::string> arguments) {
  constexpr std::string_view kDialogScript = "--dialog-script=";
  CommandLine line;
  std::string dialog_script;
  // Index 0 is the program name. The first non-empty script option wins.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--automation")
      line.automation = true;
    else if (dialog_script.empty() && arg.starts_with(kDialogScript) &&
             arg.size() > kDialogScript.size())
      dialog_script = arg.substr(kDialogScript.size());
  }
  // Decided after the loop, so the two options may come in either order.
  if (line.automation) line.dialog_script = std::move(dialog_script);
  line.arguments = std::move(arguments);
  return line;
}

PathSource path_source(std::vector<std::string> args, fs::path cwd) {
  return PathSource{std::move(args), 1, std::move(cwd)};
}

PathSource path_source(std::vector<std::string> args) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // With an empty folder the join below leaves a relative argument relative.
  if (ec) cwd.clear();
  return path_source(std::move(args), std::move(cwd));
}

std::optional<std::string> next_path_argument(PathSource& source) {
  while (source.next < source.args.size()) {
    // The position moves on before any test, so a skipped argument isn't looked at again.
    const std::string& arg = source.args[source.next++];
    if (arg.empty() || arg.front() == '-') continue;
    if (!platform::is_valid_utf8(arg)) continue;
    std::string path = arg.front() == '/' ? arg : (source.cwd / arg).string();
    struct stat st;
    // stat follows links, so a dangling link is passed over.
    if (::stat(path.c_str(), &st) == 0) return path;
  }
  return std::nullopt;
}

std::string to_ui_path(const std::string& path) { return platform::utf8_lossy(path); }

}  // namespace tavro::host
