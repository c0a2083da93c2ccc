/*
 * Takes the program from a quit request to the end of the process. Closing windows and the final
 * steps are separate stages, linked by the restart flag in Lifecycle: cancelling a quit clears it,
 * and the Exit steps read it later. The Exit steps either return or end the process themselves.
 */
#include "host/quit.h"

#include <unistd.h>

#include <cstdio>

#include "host/shared_state.h"
#include "platform/process.h"
#include "platform/relaunch.h"
#include "shell/updater.h"

namespace tavro::host {

void quit_all(shell::AppHandle& app) {
  // A copy of the labels, so closing windows cannot disturb the loop. With no window left to
  // close, the exit is asked for directly.
  const auto labels = app.window_labels();
  if (labels.empty()) {
    app.exit(0);
    return;
  }
  for (const auto& label : labels) app.close_window(label);
}

void cancel_quit_command(shell::AppHandle& app, shell::Request& request) {
  app.registry().get<Lifecycle>().restart_requested.exchange(false);
  request.responder.resolve(nullptr);
}

Relauncher relauncher_for(std::filesystem::path executable) {
  return {executable, [executable](const std::vector<std::string>& arguments) {
            const auto& original = platform::process_arguments();
            return platform::relaunch(
                executable, original.empty() ? std::string() : original.front(), arguments);
          }};
}

Relauncher default_relauncher() { return relauncher_for(platform::process_executable()); }

void exit_steps(shell::AppHandle& app, const Relauncher& relauncher) {
  const bool restart = app.registry().get<Lifecycle>().restart_requested.load();
  std::optional<shell::updater::DownloadedUpdate> update;
  {
    auto& pending = app.registry().get<shell::updater::PendingInstall>();
    std::lock_guard lock(pending.mutex);
    // Swapping empties the shared slot and lets the lock go before the installation starts.
    update.swap(pending.pending_update);
  }
  bool installed = false;
  if (update && app.context().updater) {
    update->release.relaunch = restart;
    installed = app.context().updater->install(*update, relauncher.executable).has_value();
  }
  if (restart || installed) {
    const auto& original = platform::process_arguments();
    // The program name is skipped: {"tavro", "a.md"} becomes {"a.md"}.
    const std::vector<std::string> arguments(
        original.empty() ? original.begin() : original.begin() + 1, original.end());
    // _exit does not flush stdio buffers, so pending output would be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    if (restart && relauncher.start) relauncher.start(arguments);
    _exit(0);
  }
}

}  // namespace tavro::host
