#pragma once
// The folder workspace's commands, as rows of the page's command table.
#include <span>

#include "shell/command_table.h"

namespace tavro::workspace {

std::span<const shell::CommandRow> workspace_commands();

}  // namespace tavro::workspace
