/*
 * Creates the process-wide state and numbers the windows. Registration has to precede any lookup
 * of these parts. The counter is atomic because windows are built on separate threads.
 */
#include "host/shared_state.h"

#include "shell/updater.h"

namespace tavro::host {

void manage_shared_state(shell::Registry& registry) {
  registry.manage(std::make_shared<OpenState>());
  registry.manage(std::make_shared<Lifecycle>());
  registry.manage(std::make_shared<shell::updater::PendingInstall>());
  registry.manage(std::make_shared<LastFocused>());
}

std::string next_window_label() {
  static std::atomic<uint64_t> counter{1};
  return "win-" + std::to_string(counter.fetch_add(1, std::memory_order_seq_cst));
}

}  // namespace tavro::host
