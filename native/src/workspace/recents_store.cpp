/*
 * Reads and replaces the list's file whole, keeping no copy in memory. Loading and saving both
 * start from recents_path and turn platform failures into error text; the JSON form is left to
 * parse_recents and recents_pretty.
 */
#include "workspace/recents_store.h"

#include <sys/stat.h>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/utf8.h"

namespace tavro::workspace {

std::expected<std::filesystem::path, std::string> recents_path(shell::AppHandle& app) {
  auto dir = app.config_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "recents.json";
}

std::expected<RecentList, std::string> load_recents(shell::AppHandle& app) {
  const auto path = recents_path(app);
  if (!path) return std::unexpected(path.error());
  struct stat st;
  // Every stat failure ends here as an empty list, so a read error can only come from a path that
  // stat could see.
  if (::stat(path->c_str(), &st) != 0) return RecentList{};
  const auto text = platform::read_regular_file(path->string());
  if (!text) return std::unexpected(platform::os_error_text(text.error()));
  if (!platform::is_valid_utf8(*text)) return std::unexpected("stream did not contain valid UTF-8");
  // The parser's error text is dropped here.
  return parse_recents(*text).value_or(RecentList{});
}

std::expected<void, std::string> save_recents(shell::AppHandle& app, const RecentList& list) {
  const auto path = recents_path(app);
  if (!path) return std::unexpected(path.error());
  const auto written = platform::write_file(path->string(), recents_pretty(list));
  if (!written) return std::unexpected(platform::os_error_text(written.error()));
  return {};
}

}  // namespace tavro::workspace
