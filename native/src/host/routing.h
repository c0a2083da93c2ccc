#pragma once
// Paths opened from outside (the command line, a second launch) reach the
// window that should show them: the one that has the path open, the one
// whose folder holds it, an empty ready window, the focused ready window, a
// new window, or they wait for the next window whose page becomes ready.
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace tavro::host {

// Sends the path to one window, has a new window opened for it, or queues
// it in `pending_paths`. The caller has checked that the path exists.
void route_open_path(shell::AppHandle& app, const std::string& path);

// Sends "open-paths" with the list to the window with that label.
void emit_open_paths(shell::AppHandle& app, const std::string& label,
                     const std::vector<std::string>& paths);

// The start-up query of a window opened on one path: "?open=" and the path's
// UTF-8 bytes percent-encoded, every byte but A–Z a–z 0–9 - . _ ~ written as
// '%' and two upper-case hex digits, so the page's one decoding gives the
// path back exactly.
std::string open_query(std::string_view page_path);

// Whether `path` is `folder` or lies below it, compared component by
// component: repeated '/' and "." components do not count; every other
// component compares exactly ('\' is an ordinary name character here).
bool path_in_folder(std::string_view path, std::string_view folder);

// A second copy of the program was started: its arguments (program name
// first) and working directory. Its usable paths are routed in order; with
// none, an existing window is brought to the front, or a new one opened.
void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args,
                        const std::string& cwd);

// Command `window_ready`: the calling window's page listens for
// "open-paths" now; it is counted ready and answered every waiting path.
void window_ready_command(shell::AppHandle& app, shell::Request& request);

// Command `report_window_docs` {root, docs}: what the calling window shows.
void report_window_docs_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::host
