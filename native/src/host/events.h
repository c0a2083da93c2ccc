#pragma once
// The window-event and run-event handlers.
#include "shell/shell.h"

namespace tavro::host {

void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event);
void on_run_event(shell::AppHandle& app, shell::RunEvent event);

}  // namespace tavro::host
