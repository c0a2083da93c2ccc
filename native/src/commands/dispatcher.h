#pragma once
// The page's named commands: selects a command by name, reads its arguments
// and answers the request exactly once. Returns false, without answering,
// for a name that is not a command.
#include "shell/shell.h"

namespace tavro::commands {

bool dispatch_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::commands
