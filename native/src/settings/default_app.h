#pragma once
// Tavro as the desktop's default application for Markdown files: a desktop
// entry in the user's applications folder, made the default for
// text/markdown with xdg-mime.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/json.h"
#include "shell/shell.h"

namespace tavro::settings {

// The user's applications folder: $XDG_DATA_HOME/applications when that is
// an absolute path, else $HOME/.local/share/applications (the home folder
// from the password database when HOME is unset). None when neither is known.
std::optional<std::filesystem::path> applications_dir();

// The entry's file name: the program's identifier and ".desktop".
std::string desktop_file_name(const shell::Context& context);

// The answer of `default_app_status`, from `xdg-mime query default
// text/markdown`: {"method":"set","isDefault":b}, b true when it names
// `desktop_file`; null when xdg-mime fails. {"method":"none","isDefault":null}
// when xdg-mime cannot be started. Runs xdg-mime to its end.
Json default_app_status(const std::string& desktop_file);

// Writes the entry for `executable` as applications/`desktop_file` (the
// folder created with its parents) and runs `xdg-mime default desktop_file
// text/markdown`. Answers the first failure's text. Runs xdg-mime to its end.
std::expected<void, std::string> make_default_app(const std::filesystem::path& executable,
                                                  const std::filesystem::path& applications,
                                                  const std::string& desktop_file);

// `default_app_status` and `make_default_app` (null, or the failure's
// text). Both wait for xdg-mime: run them on a task thread.
void default_app_status_command(shell::AppHandle& app, shell::Request& request);
void make_default_app_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::settings
