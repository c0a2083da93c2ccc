#pragma once
// The program's one table of page commands: the rows that every subsystem
// exports, joined.
#include <span>

#include "shell/command_table.h"

namespace tavro::app {

std::span<const shell::CommandRow> command_table();

// Dispatches a request from command_table() (see shell::dispatch_from).
bool dispatch_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::app
