#pragma once
// The page's commands over the recent projects list.
#include "shell/shell.h"

namespace tavro::workspace {

// {} -> the stored list (empty when there is none or it is unreadable).
void load_recents_command(shell::AppHandle& app, shell::Request& request);

// {recents} -> null once the file holds exactly that list.
void save_recents_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::workspace
