#pragma once
// The settings file and carrying the settings to the windows.
#include <expected>
#include <filesystem>
#include <string>

#include "settings/settings.h"
#include "shell/shell.h"

namespace tavro::settings {

// The app configuration folder (created with its parents) joined with
// "settings.json".
std::expected<std::filesystem::path, std::string> settings_path(shell::AppHandle& app);

// What the settings file holds; the defaults when it is missing, cannot be
// read or is unreadable. Never fails, reports nothing, never rewrites the
// file.
Settings load_settings(shell::AppHandle& app);

// Sets the theme of every window ("system" leaves it to the desktop).
void apply_theme(shell::AppHandle& app, ThemeMode theme);

// Sets the effective zoom as the zoom factor of every window's web view.
void apply_zoom(shell::AppHandle& app, double zoom);

// Writes the record, applies its theme and zoom to every window, installs a
// menu rebuilt for its developer mode when that differs from the file's
// previous value, and sends "settings-changed" to every window. Answers the
// first failure's text; a failure to write changes nothing else. Saves are
// serialised, so the file, the windows and the menu always agree with the
// last save.
std::expected<void, std::string> save_settings(shell::AppHandle& app, const Settings& settings);

}  // namespace tavro::settings
