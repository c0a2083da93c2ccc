#include "app/wiring.h"

#include <memory>

#include "host/events.h"
#include "host/records.h"
#include "menu/build_menu.h"
#include "settings/store.h"
#include "workspace/watch.h"

namespace tavro::app {

void manage_records(shell::Records& records) {
  host::manage_host_records(records);
  records.manage(std::make_shared<workspace::Watchers>());
  records.manage(std::make_shared<settings::SaveEffects>(
      settings::SaveEffects{.developer_mode_changed = install_menu_for}));
}

void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event) {
  host::on_window_event(app, label, event);
  if (event == shell::WindowEvent::Destroyed) workspace::drop_watch(app, label);
}

void install_menu_for(shell::AppHandle& app, bool developer_mode) {
  app.set_menu(menu::build_menu(developer_mode, menu::about_metadata(app.context())));
}

}  // namespace tavro::app
