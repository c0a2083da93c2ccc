#pragma once
// What ties the subsystems together: the shared records, and the effects an
// action of one subsystem has on another, which neither may reach itself.
#include "shell/shell.h"

namespace tavro::app {

// Registers every record the program shares between threads, empty, with
// the cross-subsystem effects below filled in.
void manage_records(shell::Records& records);

// The window-event handler: the host's, then, for a destroyed window, its
// change watching dropped (after its other records, one lock at a time).
void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event);

// The effect of a settings save that changes the developer mode: the menu
// rebuilt for that mode, installed on every window.
void install_menu_for(shell::AppHandle& app, bool developer_mode);

}  // namespace tavro::app
