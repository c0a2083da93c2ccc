#pragma once
// The application-menu provider: the menu for the saved developer mode.
#include <expected>
#include <string>

#include "shell/shell.h"

namespace tavro::menu {

std::expected<shell::Menu, std::string> menu_from_settings(shell::AppHandle& app);

}  // namespace tavro::menu
