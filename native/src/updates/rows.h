#pragma once
// The update commands, as rows of the page's command table.
#include <span>

#include "shell/command_table.h"

namespace tavro::updates {

std::span<const shell::CommandRow> update_commands();

}  // namespace tavro::updates
