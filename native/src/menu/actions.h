#pragma once
// What a chosen menu item does: Exit and the Develop items are carried out
// here; every other id goes to the page of the current window as "menu".
#include <optional>
#include <string>

#include "shell/shell.h"

namespace tavro::menu {

void on_menu_event(shell::AppHandle& app, const std::string& id);

// The focused window; else the window that had focus last, if it still
// exists; else none.
std::optional<std::string> current_window(shell::AppHandle& app);

// The start-up query of the window a menu id opens when no window exists.
std::optional<std::string> query_without_window(const std::string& id);

}  // namespace tavro::menu
