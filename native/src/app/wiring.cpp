/*
 * Registers the shared state and carries effects from one subsystem to another. A settings save
 * reaches the menu and developer tools through the SaveEffects callback registered here, and a
 * destroyed window reaches its watch through the window handler. At start the same two effects are
 * split: the tools are set directly, while the menu is returned to the caller.
 */
#include "app/wiring.h"

#include <memory>

#include "host/events.h"
#include "host/shared_state.h"
#include "menu/build_menu.h"
#include "settings/store.h"
#include "workspace/watch.h"

namespace tavro::app {

void manage_all_shared_state(shell::Registry& registry) {
  host::manage_shared_state(registry);
  registry.manage(std::make_shared<workspace::Watchers>());
  registry.manage(std::make_shared<settings::SaveEffects>(
      settings::SaveEffects{.developer_mode_changed = apply_developer_mode}));
}

void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event) {
  host::on_window_event(app, label, event);
  if (event == shell::WindowEvent::Destroyed) workspace::drop_watch(app, label);
}

void apply_developer_mode(shell::AppHandle& app, bool developer_mode) {
  app.set_menu(menu::build_menu(developer_mode, menu::about_metadata(app.context())));
  app.set_developer_tools(developer_mode);
}

std::expected<shell::Menu, std::string> menu_at_start(shell::AppHandle& app) {
  const bool developer_mode = settings::load_settings(app).developer_mode;
  app.set_developer_tools(developer_mode);
  return menu::build_menu(developer_mode, menu::about_metadata(app.context()));
}

}  // namespace tavro::app
