/*
 * Answers the page's three update requests: may this window check, fetch a newer release, and
 * restart into it. The download checks, fetches and verifies in that order and stores the package
 * only when all of it succeeded, so an earlier waiting package survives a failure. The commands
 * share state through the app's registry: the claim flag, the restart flag and the pending install
 * under its mutex.
 */
#include "updates/commands.h"

#include <chrono>

#include "host/quit.h"
#include "host/shared_state.h"
#include "shell/updater.h"
#include "updates/claim.h"

namespace tavro::updates {

void claim_update_check_command(shell::AppHandle& app, shell::Request& request) {
  auto& claimed = app.registry().get<host::Lifecycle>().update_check_claimed;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which would become a huge unsigned time.
  const std::uint64_t now = seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
  std::optional<std::filesystem::path> dir;
  // The flag is taken first, so that only the first call resolves the folder.
  if (claimed.load()) {
    request.responder.resolve(false);
    return;
  }
  // If the folder cannot be resolved, `dir` stays empty and the claim rests on the flag alone.
  if (auto resolved = app.config_dir()) dir = *resolved;
  request.responder.resolve(claim_update_check(claimed, dir, now));
}

// Runs as a task: the calling window receives "update-progress" per chunk.
void download_update_command(shell::AppHandle& app, shell::Request& request) {
  const auto& service = app.context().updater;
  if (!service) {
    request.responder.resolve(nullptr);
    return;
  }
  auto release = service->check(app.context().version);
  if (!release) {
    request.responder.reject(release.error());
    return;
  }
  // The outer result tells failure from success; an empty inner one means that there is nothing
  // newer, which is answered with null and not as an error.
  if (!*release) {
    request.responder.resolve(nullptr);
    return;
  }
  std::uint64_t downloaded = 0;
  const std::string label = request.window;
  auto package =
      service->download(**release, [&](std::uint64_t length, std::optional<std::uint64_t> total) {
        // The page gets the running sum, not the chunk size: chunks of 3, 1 and 5 bytes report 3,
        // 4 and 9.
        downloaded += length;
        Json progress = Json::array({downloaded, nullptr});
        if (total) progress[1] = *total;
        app.emit_to(label, "update-progress", progress);
      });
  if (!package) {
    request.responder.reject(package.error());
    return;
  }
  if (auto verified = service->verify(**release, *package); !verified) {
    request.responder.reject(verified.error());
    return;
  }
  // Copied out first, since the release is moved into the pending install below.
  const std::string version = (*release)->version;
  {
    auto& pending = app.registry().get<shell::updater::PendingInstall>();
    std::lock_guard lock(pending.mutex);
    pending.pending_update =
        shell::updater::DownloadedUpdate{std::move(**release), std::move(*package)};
  }
  request.responder.resolve(version);
}

void restart_for_update_command(shell::AppHandle& app, shell::Request& request) {
  // Set before the windows are asked to close, so that the request is already visible while they
  // do.
  app.registry().get<host::Lifecycle>().restart_requested.store(true);
  host::quit_all(app);
  request.responder.resolve(nullptr);
}

}  // namespace tavro::updates
