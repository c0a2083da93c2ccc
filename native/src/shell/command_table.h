#pragma once
// The page's named commands as a table of rows. Each subsystem exports its
// own rows; the program's root joins them into the one table that requests
// are dispatched from, so this layer knows no command of its own.
#include <span>
#include <string_view>

#include "shell/shell.h"

namespace tavro::shell {

// A command reads its own arguments from the request and answers its
// responder.
using CommandHandler = void (*)(AppHandle& app, Request& request);

// Where a command's handler runs: on the thread the request arrived on (the
// main thread, for the page's requests), or handed to the task pool, for a
// command that may block on the disk, the network or another program.
enum class RunsOn { Caller, TaskPool };

struct CommandRow {
  std::string_view name;
  CommandHandler handler;
  RunsOn runs_on;
};

// Selects the row whose name is exactly the request's command, runs it and
// answers the request exactly once: whatever the handler throws becomes the
// error answer. Returns false, without answering, when no row has the name
// (the shell then answers "Command X not found").
bool dispatch_from(std::span<const CommandRow> table, AppHandle& app, Request& request);

}  // namespace tavro::shell
