#pragma once
// The page's named commands: selects a command by its exact name, runs it and
// answers the request exactly once. Returns false, without answering, for a
// name that is not a command (the shell then answers "Command X not found").
#include <span>
#include <string_view>

#include "shell/shell.h"

namespace tavro::commands {

// A command reads its own arguments from the request and answers its
// responder.
using CommandHandler = void (*)(shell::AppHandle& app, shell::Request& request);

struct CommandRow {
  std::string_view name;
  CommandHandler handler;
  bool runs_as_task;  // handed to the task pool instead of run on the caller's thread
};

bool dispatch_command(shell::AppHandle& app, shell::Request& request);

// The same over a given table.
bool dispatch_from(std::span<const CommandRow> table, shell::AppHandle& app,
                   shell::Request& request);

// The rows dispatch_command serves.
std::span<const CommandRow> command_table();

}  // namespace tavro::commands
