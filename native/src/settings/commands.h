#pragma once
// The page's settings commands.
#include "shell/shell.h"

namespace tavro::settings {

// `load_settings`: answers the record the file holds (the defaults when it
// has none). Never answers an error.
void load_settings_command(shell::AppHandle& app, shell::Request& request);

// `save_settings` {settings}: answers null, the argument error when
// `settings` is missing or unreadable, or the first failure of the save.
// Blocks until the save is done: run it on a task thread.
void save_settings_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::settings
