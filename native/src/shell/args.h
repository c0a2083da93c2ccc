#pragma once
// Reading a command's arguments out of the request's JSON object, with the
// dispatcher's error texts:
//   invalid args `KEY` for command `NAME`: REASON
// where REASON is "command NAME missing required key KEY" for an absent key
// and the JSON reader's description of the mismatch otherwise.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace tavro::shell {

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);
std::string missing_key_error(std::string_view command, std::string_view key);

// A required argument of type T. Absent answers the missing-key error; a
// value of another type (null included) the reader's mismatch.
template <class T>
std::expected<T, std::string> read_arg(const Json& args, std::string_view command,
                                       std::string_view key) {
  const auto it = args.find(std::string(key));
  if (it == args.end()) return std::unexpected(missing_key_error(command, key));
  try {
    return it->template get<T>();
  } catch (const Json::exception& e) {
    return std::unexpected(argument_error(command, key, e.what()));
  }
}

// A required text argument, seen in place rather than copied (a note's text
// can be large); same errors as read_arg<std::string>.
inline std::expected<std::string_view, std::string> read_text_arg(const Json& args,
                                                                  std::string_view command,
                                                                  std::string_view key) {
  const auto it = args.find(std::string(key));
  if (it == args.end()) return std::unexpected(missing_key_error(command, key));
  if (!it->is_string()) return std::unexpected(read_arg<std::string>(args, command, key).error());
  return std::string_view(it->get_ref<const std::string&>());
}

// An optional argument: absent or null reads as none.
template <class T>
std::expected<std::optional<T>, std::string> read_optional_arg(const Json& args,
                                                               std::string_view command,
                                                               std::string_view key) {
  const auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return std::optional<T>();
  try {
    return std::optional<T>(it->template get<T>());
  } catch (const Json::exception& e) {
    return std::unexpected(argument_error(command, key, e.what()));
  }
}

// Path arguments. A path from the page names a file by its absolute path;
// one that is not absolute (it would be resolved against the program's own
// working folder) or that holds a NUL byte (the system would cut the path
// there) is refused with "not an absolute path", before anything touches
// the file system. Otherwise the same errors as read_arg<std::string>.
std::expected<std::string, std::string> read_path_arg(const Json& args, std::string_view command,
                                                      std::string_view key);
// Absent or null reads as none.
std::expected<std::optional<std::string>, std::string> read_optional_path_arg(
    const Json& args, std::string_view command, std::string_view key);
// A list of paths, each checked as above.
std::expected<std::vector<std::string>, std::string> read_path_list_arg(const Json& args,
                                                                        std::string_view command,
                                                                        std::string_view key);

}  // namespace tavro::shell
