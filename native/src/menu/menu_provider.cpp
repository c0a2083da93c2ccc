/*
 * Builds the menu afresh on each call from the loaded settings and the app's context.
 */
#include "menu/menu_provider.h"

#include "menu/build_menu.h"
#include "settings/store.h"

namespace tavro::menu {

std::expected<shell::Menu, std::string> menu_from_settings(shell::AppHandle& app) {
  return build_menu(settings::load_settings(app).developer_mode, about_metadata(app.context()));
}

}  // namespace tavro::menu
