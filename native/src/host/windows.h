#pragma once
// Every window after the first: built on a short-lived thread of its own so
// that the caller never waits, with the saved theme and zoom.
#include <optional>
#include <string>

#include "shell/shell.h"

namespace tavro::host {

// Starts the creation of a window on "index.html" + query and returns at
// once. Nothing about the window is reported back.
void spawn_window(shell::AppHandle& app, std::string query);

// Builds one window (on the calling thread; the shell has the main thread
// do the GTK work). A failure writes "could not open a window: …" to
// standard error; its label number is not used again.
void create_window(shell::AppHandle& app, const std::string& query);

// The window that has the keyboard focus, or none.
std::optional<std::string> focused_window(shell::AppHandle& app);

// Command `open_new_window` {query}.
void open_new_window_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::host
