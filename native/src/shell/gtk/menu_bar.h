#pragma once
// Builds a window's GTK menu bar from the application menu.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/menu.h"

namespace tavro::shell {

GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* window,
                          std::function<void(const std::string& id)> on_activate);

}  // namespace tavro::shell
