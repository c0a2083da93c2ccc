#pragma once
// What ties the subsystems together: the shared state, and the effects an
// action of one subsystem has on another, which neither may reach itself.
#include <expected>
#include <string>

#include "shell/shell.h"

namespace tavro::app {

// Registers all the state the program shares between threads, empty, with
// the cross-subsystem effects below filled in.
void manage_all_shared_state(shell::Registry& registry);

// The window-event handler: the host's, then, for a destroyed window, its
// change watching dropped (after its other shared state, one lock at a time).
void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event);

// The developer mode's effects: the menu (with Develop in developer mode
// only) and the developer tools of every window. Run for a settings save
// that changes the mode.
void apply_developer_mode(shell::AppHandle& app, bool developer_mode);

// The menu provider: at start, the saved developer mode's menu, with the
// developer tools set for it.
std::expected<shell::Menu, std::string> menu_at_start(shell::AppHandle& app);

}  // namespace tavro::app
