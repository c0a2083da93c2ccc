#pragma once
// The host's commands (windows and quitting), as rows of the page's command
// table.
#include <span>

#include "shell/command_table.h"

namespace tavro::host {

std::span<const shell::CommandRow> host_commands();

}  // namespace tavro::host
