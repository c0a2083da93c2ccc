#include "host/command_line.h"

#include <glib.h>
#include <sys/stat.h>

namespace tavro::host {
namespace fs = std::filesystem;

PathSource path_source(std::vector<std::string> args, fs::path cwd) {
  return PathSource{std::move(args), 1, std::move(cwd)};
}

PathSource path_source(std::vector<std::string> args) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) cwd.clear();
  return path_source(std::move(args), std::move(cwd));
}

std::optional<std::string> next_path_argument(PathSource& source) {
  while (source.skip > 0 && !source.args.empty()) {
    source.args.erase(source.args.begin());
    --source.skip;
  }
  source.skip = 0;
  while (!source.args.empty()) {
    std::string arg = std::move(source.args.front());
    source.args.erase(source.args.begin());
    if (arg.empty() || arg.front() == '-') continue;
    if (!g_utf8_validate(arg.data(), static_cast<gssize>(arg.size()), nullptr)) continue;
    std::string path = arg.front() == '/' ? arg : (source.cwd / arg).string();
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
  }
  return std::nullopt;
}

std::string to_ui_path(const std::string& path) {
  gchar* valid = g_utf8_make_valid(path.data(), static_cast<gssize>(path.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

}  // namespace tavro::host
