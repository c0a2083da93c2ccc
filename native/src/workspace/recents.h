#pragma once
// The list of recent projects as "recents.json" holds it and the page sends
// it: reading it strictly, and writing it in the file's pretty form and in
// the compact form of an answer.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace tavro::workspace {

struct RecentProject {
  std::string path;  // the page path of the file or folder
  std::string name;  // shown on the welcome screen
  bool is_file = false;
  std::optional<std::uint64_t> file_count;  // the folder's note count when it was written
  std::int64_t opened_at = 0;               // milliseconds since the Unix epoch
};

using RecentList = std::vector<RecentProject>;

// A list given as a JSON value: an array whose elements are objects with
// "path" and "name" (strings), "isFile" (true or false), "openedAt" (an
// integer in the signed 64-bit range) and optionally "fileCount" (null or an
// unsigned 64-bit integer), other keys skipped; or five-element arrays of
// those values in that order, "fileCount" fourth. The failure says what was
// wrong.
std::expected<RecentList, std::string> read_recents_value(const Json& value);

// The text of "recents.json": one such value with nothing around it but
// blanks (no byte-order mark), and no known key of an entry given twice.
std::expected<RecentList, std::string> parse_recents(std::string_view text);

// The list as objects with the keys "path", "name", "isFile", "fileCount"
// (only when there is a count) and "openedAt".
Json recents_to_json(const RecentList& list);

// The file's form: two spaces of indent per level, each object and key on a
// line of its own, ": " after a key, "[]" for no entries, no final newline.
std::string recents_pretty(const RecentList& list);

}  // namespace tavro::workspace
