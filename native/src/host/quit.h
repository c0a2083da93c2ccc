#pragma once
// Quitting: every window is asked to close as its close button does, and
// each page decides; the application exits when the last window is gone.
#include <functional>
#include <string>
#include <vector>

#include "platform/relaunch.h"
#include "shell/shell.h"

namespace tavro::host {

void quit_all(shell::AppHandle& app);

// Command `cancel_quit`: a kept window means no restart later.
void cancel_quit_command(shell::AppHandle& app, shell::Request& request);

// What the Exit steps use: the executable a waiting update replaces, and
// how the program is started again with the arguments after its name.
struct Relauncher {
  std::filesystem::path executable;
  std::function<bool(const std::vector<std::string>& arguments)> start;
};
// Starts `executable` (by path: after an update it is the new program).
Relauncher relauncher_for(std::filesystem::path executable);
// The executable the process was started from (platform::process_executable).
Relauncher default_relauncher();

// The Exit steps: a waiting update is installed over the executable; a
// requested restart then starts the program again with its original
// arguments. An installed update or a restart ends the process with status 0;
// a failed installation is dropped. Returns when the loop should simply end.
void exit_steps(shell::AppHandle& app, const Relauncher& relauncher);

}  // namespace tavro::host
