/*
 * Builds the error texts for bad command arguments and reads the arguments that hold file paths.
 * Each path reader lets read_arg or read_optional_arg do the lookup and type conversion, then puts
 * the resulting string through one shared path test. A lookup or conversion error is handed back
 * unchanged, while a failed path test becomes an argument_error of its own. Nothing here keeps
 * state or consults the file system.
 */
#include "shell/args.h"

namespace tavro::shell {

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

// The command and key appear twice in the result: for read_file and path it is "invalid args
// `path` for command `read_file`: command read_file missing required key path".
std::string missing_key_error(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason.append(command).append(" missing required key ").append(key);
  return argument_error(command, key, reason);
}

namespace {

// Purely textual: an empty string fails on the first condition, and the path need not exist.
bool is_absolute_path(std::string_view path) {
  return path.starts_with('/') && path.find('\0') == std::string_view::npos;
}

// The refusal names the value when it is short enough to read.
std::string not_a_path_error(std::string_view command, std::string_view key,
                             const std::string& value) {
  constexpr size_t kShown = 200;
  std::string reason = "not an absolute path";
  // Dumping as JSON quotes the value and escapes a NUL byte visibly. The replace handler matters
  // because dump() throws on invalid UTF-8 by default, and a path may hold such bytes.
  if (value.size() <= kShown)
    reason.append(": ").append(Json(value).dump(-1, ' ', false, Json::error_handler_t::replace));
  return argument_error(command, key, reason);
}

}  // namespace

std::expected<std::string, std::string> read_path_arg(const Json& args, std::string_view command,
                                                      std::string_view key) {
  auto path = read_arg<std::string>(args, command, key);
  if (path && !is_absolute_path(*path))
    return std::unexpected(not_a_path_error(command, key, *path));
  return path;
}

std::expected<std::optional<std::string>, std::string> read_optional_path_arg(
    const Json& args, std::string_view command, std::string_view key) {
  auto path = read_optional_arg<std::string>(args, command, key);
  // Tests in turn for a successful read, a present value and a bad path, so an absent or null
  // argument passes through as none.
  if (path && *path && !is_absolute_path(**path))
    return std::unexpected(not_a_path_error(command, key, **path));
  return path;
}

std::expected<std::vector<std::string>, std::string> read_path_list_arg(const Json& args,
                                                                        std::string_view command,
                                                                        std::string_view key) {
  auto paths = read_arg<std::vector<std::string>>(args, command, key);
  if (!paths) return paths;
  // The first bad path refuses the whole list; an empty list passes.
  for (const auto& path : *paths)
    if (!is_absolute_path(path)) return std::unexpected(not_a_path_error(command, key, path));
  return paths;
}

}  // namespace tavro::shell
