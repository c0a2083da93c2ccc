#pragma once
// "recents.json" in the app configuration folder: the one list of recent
// projects every window reads and replaces whole.
#include <expected>
#include <filesystem>
#include <string>

#include "shell/shell.h"
#include "workspace/recents.h"

namespace tavro::workspace {

// The file's path; the configuration folder is created with its parents. The
// error is the shell's text for a folder that cannot be found or made.
std::expected<std::filesystem::path, std::string> recents_path(shell::AppHandle& app);

// The stored list, in file order. No file, a file this user may not see, and
// a file that is not a valid list all read as an empty list (a bad file stays
// until the next save replaces it). Errors: the folder's, or a file that is
// there but cannot be read as UTF-8 text.
std::expected<RecentList, std::string> load_recents(shell::AppHandle& app);

// Replaces the file with the list in its pretty form, through a temporary
// file renamed over the old one, so a failed write keeps the old list.
std::expected<void, std::string> save_recents(shell::AppHandle& app, const RecentList& list);

}  // namespace tavro::workspace
