#pragma once
// Creating, renaming and showing the files and folders of a project. Paths
// are used as given (not made absolute); each failure answers one text and
// changes nothing on disk.
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/launch.h"
#include "shell/shell.h"

namespace tavro::documents {

// A new empty file; its folder must exist. "<name> already exists" when
// anything is at path, a dangling link included.
std::expected<void, std::string> create_file(std::string_view path);

// A new folder; its parent must exist.
std::expected<void, std::string> create_dir(std::string_view path);

// Renames or moves from to to. Never replaces an existing item: the rename
// itself refuses to, so an item that appears after the check is kept too.
// `between` runs after the checks and right before the rename (tests use it
// to make an item appear there).
std::expected<void, std::string> rename_path(std::string_view from, std::string_view to,
                                             const std::function<void()>& between = {});

// Shows the item in the file manager: the session bus's file-manager service
// selects it; without one, the folder that holds it is opened with its
// default handler. Returns at once: `answer` runs once the outcome is known,
// on the caller's main context. Nothing waits for the file manager, and
// whether the item exists is the file manager's affair.
void reveal_in_file_manager(std::string_view path, const platform::Launcher& launcher,
                            std::function<void(std::expected<void, std::string>)> answer);

void create_file_command(shell::AppHandle& app, shell::Request& request);
void create_dir_command(shell::AppHandle& app, shell::Request& request);
void rename_path_command(shell::AppHandle& app, shell::Request& request);
void reveal_in_finder_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::documents
