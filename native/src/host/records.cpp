/*
 * Makes window labels from one atomic counter, starting at "win-1".
 */
#include "host/records.h"

namespace tavro::host {

std::string next_window_label() {
  static std::atomic<uint64_t> counter{1};
  return "win-" + std::to_string(counter.fetch_add(1, std::memory_order_seq_cst));
}

}  // namespace tavro::host
