#pragma once
// The state the windows share across the process: parts each registered
// once in the shell's registry and looked up by type; every part sits behind its own lock, and only
// path routing holds two at once (window_docs before ready_windows).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/registry.h"

namespace tavro::host {

// What a window last reported: its folder and the paths of its open
// documents that have a file, sorted by the page.
struct WindowDocs {
  std::optional<std::string> root;
  std::vector<std::string> docs;
};

template <class T>
struct Locked {
  std::mutex mutex;
  T value{};
};

struct OpenState {
  Locked<std::vector<std::string>> pending_paths;
  Locked<std::set<std::string>> ready_windows;
  Locked<std::map<std::string, WindowDocs>> window_docs;
};

struct Lifecycle {
  std::atomic<bool> restart_requested{false};
  std::atomic<bool> app_ready{false};
  std::atomic<bool> update_check_claimed{false};
};

struct LastFocused {
  Locked<std::optional<std::string>> focused_label;
};

// Registers the parts above, empty, as the program starts.
void manage_shared_state(shell::Registry& registry);

// Labels of windows after the first: "win-1", "win-2", … in the order in
// which their creations begin; never reused within the process.
std::string next_window_label();

}  // namespace tavro::host
