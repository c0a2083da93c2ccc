/*
 * Opens windows after the first, using the configured window as a template. Commands and routing
 * go through spawn_window, which runs create_window on a detached thread. The caller therefore
 * learns nothing of a failed creation.
 */
#include "host/windows.h"

#include <cstdio>
#include <thread>

#include "host/shared_state.h"
#include "platform/fatal.h"
#include "settings/settings.h"
#include "settings/store.h"
#include "shell/args.h"

namespace tavro::host {

void create_window(shell::AppHandle& app, const std::string& query) {
  shell::WindowConfig config = app.context().window;
  // The number is taken before the window exists, so a failure leaves a gap: if "win-3" fails, the
  // next is "win-4".
  config.label = next_window_label();
  config.page = "index.html" + query;
  const settings::Settings saved = settings::load_settings(app);
  auto built = app.create_window(config);
  if (!built) {
    const std::string line = "could not open a window: " + built.error() + "\n";
    std::fputs(line.c_str(), stderr);
    return;
  }
  // "system" needs nothing: the desktop's theme is already in force.
  if (saved.theme != settings::ThemeMode::System)
    app.set_theme(config.label, settings::window_theme(saved.theme));
  app.set_zoom(config.label, settings::effective_zoom(saved.zoom));
}

void spawn_window(shell::AppHandle& app, std::string query) {
  try {
    // The thread owns its query, but holds the app by reference, so the app must outlive it.
    std::thread([&app, query = std::move(query)] { create_window(app, query); }).detach();
  } catch (const std::system_error&) {
    // std::thread throws std::system_error when no thread can be started.
    platform::fatal("failed to spawn a window thread");
  }
}

std::optional<std::string> focused_window(shell::AppHandle& app) { return app.focused_window(); }

void open_new_window_command(shell::AppHandle& app, shell::Request& request) {
  auto query = shell::read_arg<std::string>(request.args, request.command, "query");
  if (!query) {
    request.responder.reject(query.error());
    return;
  }
  spawn_window(app, std::move(*query));
  request.responder.resolve(nullptr);
}

}  // namespace tavro::host
