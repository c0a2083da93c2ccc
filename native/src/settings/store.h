#pragma once
// The settings file and carrying the settings to the windows.
#include <expected>
#include <filesystem>
#include <functional>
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

// The window theme of a theme setting.
shell::Theme window_theme(ThemeMode theme);

// Sets the theme of every window ("system" leaves it to the desktop).
void apply_theme(shell::AppHandle& app, ThemeMode theme);

// Sets the effective zoom as the zoom factor of every window's web view.
void apply_zoom(shell::AppHandle& app, double zoom);

// What a save sets off outside the settings, wired by the program's root and
// registered in the shell's registry: `developer_mode_changed` runs when a save changes
// the developer mode from the file's previous value (the root installs the
// menu rebuilt for it).
struct SaveEffects {
  std::function<void(shell::AppHandle& app, bool developer_mode)> developer_mode_changed;
};

// Writes the record, applies its theme and zoom to every window, runs the
// developer-mode effect when that mode differs from the file's previous
// value, and sends "settings-changed" to every window. Answers the
// first failure's text; a failure to write changes nothing else. Saves are
// serialised, so the file, the windows and the effects always agree with
// the last save.
std::expected<void, std::string> save_settings(shell::AppHandle& app, const Settings& settings);

}  // namespace tavro::settings
