/*
 * Carries out a chosen menu item by its id. Ids are tested in order: quit, the window sizes, then
 * the other Develop items; what remains goes to the current window's page, and only when no window
 * exists may the id open one. The target window comes from current_window, asked again for each
 * event.
 */
#include "menu/actions.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "host/quit.h"
#include "host/shared_state.h"
#include "host/windows.h"
#include "platform/file_manager.h"
#include "platform/launch.h"

namespace tavro::menu {
namespace {

constexpr std::string_view kSizePrefix = "dev_size_";

// The whole text must be a number: "640" passes, "640px" and "" give none. from_chars also reads
// "inf" and "nan", so resize tests for finite values itself.
std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// The spec is what follows the prefix: "1280x800" splits at the x into 1280 and 800. A malformed
// spec or no current window leaves everything unchanged.
void resize(shell::AppHandle& app, std::string_view spec) {
  const size_t x = spec.find('x');
  if (x == std::string_view::npos) return;
  auto width = parse_number(spec.substr(0, x));
  auto height = parse_number(spec.substr(x + 1));
  if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height)) return;
  auto window = current_window(app);
  if (!window) return;
  app.set_inner_size(*window, static_cast<int>(std::lround(*width)),
                     static_cast<int>(std::lround(*height)));
}

void reveal_config_dir(shell::AppHandle& app) {
  auto dir = app.config_dir();
  if (!dir) return;
  std::error_code ec;
  // The folder may not exist yet. With the error code a failure doesn't throw, and the launch is
  // still tried.
  std::filesystem::create_directories(*dir, ec);
  // The folder opens in the desktop's default handler for it.
  (void)platform::launcher().start({"xdg-open", platform::file_uri(dir->string())});
}

}  // namespace

std::optional<std::string> current_window(shell::AppHandle& app) {
  if (auto focused = host::focused_window(app)) return focused;
  std::optional<std::string> last;
  {
    // The label is copied under its mutex, and the lock is released before the app is asked
    // whether that window still exists.
    auto& focused_label = app.registry().get<host::LastFocused>().focused_label;
    std::lock_guard lock(focused_label.mutex);
    last = focused_label.value;
  }
  if (last && app.has_window(*last)) return last;
  return std::nullopt;
}

std::optional<std::string> query_without_window(const std::string& id) {
  if (id == "new") return "?new=1";
  if (id == "open") return "?pick=file";
  if (id == "open_folder") return "?pick=folder";
  if (id == "settings") return "?settings=1";
  // An empty query still opens a window, just without parameters; nullopt, as for "save" or
  // "close", opens none.
  if (id == "toggle_mode" || id == "toggle_sidebar" || id == "check_updates") return "";
  return std::nullopt;
}

void on_menu_event(shell::AppHandle& app, const std::string& id) {
  if (id == "quit") {
    host::quit_all(app);
    return;
  }
  if (id.starts_with(kSizePrefix)) {
    resize(app, std::string_view(id).substr(kSizePrefix.size()));
    return;
  }
  if (id == "dev_reload") {
    if (auto window = current_window(app)) app.reload(*window);
    return;
  }
  if (id == "dev_config_dir") {
    reveal_config_dir(app);
    return;
  }
  if (id == "dev_devtools") {
    if (auto window = current_window(app)) app.toggle_devtools(*window);
    return;
  }
  if (auto window = current_window(app)) {
    app.emit_to(*window, "menu", Json(id));
    return;
  }
  // Windows exist but none is current, so the id is dropped rather than opening another window.
  if (!app.window_labels().empty()) return;
  if (auto query = query_without_window(id)) host::spawn_window(app, *query);
}

}  // namespace tavro::menu
