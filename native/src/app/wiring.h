#pragma once
// What ties the subsystems together: the shared records, and the effects an
// action of one subsystem has on another, which neither may reach itself.
#include "shell/shell.h"

namespace tavro::app {

// Registers every record the program shares between threads, empty, with
// the cross-subsystem effects below filled in.
void manage_records(shell::Records& records);

// The effect of a settings save that changes the developer mode: the menu
// rebuilt for that mode, installed on every window.
void install_menu_for(shell::AppHandle& app, bool developer_mode);

}  // namespace tavro::app
