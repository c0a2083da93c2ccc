#include "settings/store.h"

#include <mutex>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "settings/reader.h"
#include "settings/writer.h"

namespace tavro::settings {
namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kChangedEvent = "settings-changed";
// A settings record is a few dozen bytes; anything over this is malformed and
// is not read at all, so a huge file cannot hold up the start.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// Held from reading the old record to sending the event, so that two saves
// never interleave their writes, theme, zoom and effects.
std::mutex save_mutex;

}  // namespace

shell::Theme window_theme(ThemeMode theme) {
  switch (theme) {
    case ThemeMode::Light:
      return shell::Theme::Light;
    case ThemeMode::Dark:
      return shell::Theme::Dark;
    case ThemeMode::System:
      break;
  }
  return shell::Theme::System;
}

std::expected<std::filesystem::path, std::string> settings_path(shell::AppHandle& app) {
  auto dir = app.config_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / kFileName;
}

Settings load_settings(shell::AppHandle& app) {
  const auto path = settings_path(app);
  if (!path) return {};
  const auto text = platform::read_regular_file(path->string(), kMaxFileBytes);
  if (!text) return {};
  return read_settings_text(*text).value_or(Settings{});
}

void apply_theme(shell::AppHandle& app, ThemeMode theme) {
  for (const auto& label : app.window_labels()) app.set_theme(label, window_theme(theme));
}

void apply_zoom(shell::AppHandle& app, double zoom) {
  const double effective = effective_zoom(zoom);
  for (const auto& label : app.window_labels()) app.set_zoom(label, effective);
}

std::expected<void, std::string> save_settings(shell::AppHandle& app, const Settings& settings) {
  std::lock_guard lock(save_mutex);
  const Settings old = load_settings(app);
  const auto path = settings_path(app);
  if (!path) return std::unexpected(path.error());
  // Through a temporary file renamed over the old one: a crash never leaves
  // a torn settings file, and a folder or an unwritable file in its place is
  // refused before anything changes.
  if (auto written = platform::write_file(path->string(), pretty_form(settings)); !written)
    return std::unexpected(platform::os_error_text(written.error()));
  apply_theme(app, settings.theme);
  apply_zoom(app, settings.zoom);
  if (settings.developer_mode != old.developer_mode) {
    const auto& changed = app.registry().get<SaveEffects>().developer_mode_changed;
    if (changed) changed(app, settings.developer_mode);
  }
  const Json payload = settings_to_json(settings);
  for (const auto& label : app.window_labels()) app.emit_to(label, kChangedEvent, payload);
  return {};
}

}  // namespace tavro::settings
