#pragma once
// The settings commands, as rows of the page's command table.
#include <span>

#include "shell/command_table.h"

namespace tavro::settings {

std::span<const shell::CommandRow> settings_commands();

}  // namespace tavro::settings
