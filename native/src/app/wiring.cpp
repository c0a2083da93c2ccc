#include "app/wiring.h"

#include <memory>

#include "host/records.h"
#include "menu/build_menu.h"
#include "settings/store.h"

namespace tavro::app {

void manage_records(shell::Records& records) {
  host::manage_host_records(records);
  records.manage(std::make_shared<settings::SaveEffects>(
      settings::SaveEffects{.developer_mode_changed = install_menu_for}));
}

void install_menu_for(shell::AppHandle& app, bool developer_mode) {
  app.set_menu(menu::build_menu(developer_mode, menu::about_metadata(app.context())));
}

}  // namespace tavro::app
