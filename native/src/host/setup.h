#pragma once
#include "host/command_line.h"
#include "shell/shell.h"

namespace tavro::host {

// The setup step: the program's own command-line paths, as page paths, are
// routed in command-line order. At this moment no page is ready, so each one
// waits in `pending_paths` for the first window that calls `window_ready`.
void setup_app(shell::AppHandle& app, const CommandLine& line);

// Same, for a given source.
void setup_paths(shell::AppHandle& app, PathSource source);

}  // namespace tavro::host
