#pragma once
// Change watching for a window: what its page names (the project folder, or
// the files it has open) is watched, and what changes there reaches that
// window alone as "fs-changed", gathered into batches of 300 ms.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dir_watcher.h"
#include "shell/shell.h"

namespace tavro::workspace {

// How long a batch gathers, from the moment its first event was taken.
inline constexpr std::chrono::milliseconds kBatchWindow{300};

// One window's watching: the targets it was asked for and the watcher on
// them. Dropping it stops the watcher, which closes its channel and so ends
// the window's forwarding thread.
struct WindowWatch {
  std::vector<platform::WatchTarget> targets;
  std::unique_ptr<platform::DirWatcher> watcher;
};

// The shared state: each window's watching by label, behind one lock.
// Removing an entry drops its watcher while the lock is held.
struct Watchers {
  std::mutex mutex;
  std::map<std::string, WindowWatch> window_watchers;
};

// The distinct page paths of one batch.
using Batch = std::set<std::string>;

// Adds the paths of a change report to the batch as page paths, each once.
// A path is left out when a component below the watched folder (for a
// single file: its own name) begins with '.', other than "." and "..";
// components that are not valid UTF-8 are not examined. The folder the user
// chose may itself lie under a dot-folder. Error reports add nothing.
void collect_visible_paths(const platform::WatchEvent& event, Batch& batch);

// The forwarding thread's body: waits for an event, gathers for
// kBatchWindow from then (events already queued when the time is up still
// join), sends the batch to the window when it is not empty, and starts
// over; ends once the channel is closed, after sending what it gathered.
void watch_batch_loop(std::shared_ptr<platform::WatchChannel> channel, std::string label,
                      shell::AppHandle& app);

// One single-file target for each path, in order; relative paths are taken
// from `cwd`.
std::vector<platform::WatchTarget> file_watch_targets(const std::vector<std::string>& files,
                                                      const std::filesystem::path& cwd);

// What a window watches: its folder, recursively, and the files it has open
// outside that folder; without a folder, its open files.
std::vector<platform::WatchTarget> watch_targets(const std::optional<std::string>& root,
                                                 const std::vector<std::string>& files,
                                                 const std::filesystem::path& cwd);

// Replaces the window's watching with one on the given targets. A window
// asking again for what it already watches keeps its watcher (nothing is
// registered again and no change in between is lost), unless that watcher
// has lost a target. Answers the error text when no watcher can be made.
std::optional<std::string> set_watch(shell::AppHandle& app, const std::string& label,
                                     const std::optional<std::string>& root,
                                     const std::vector<std::string>& files);

// Drops the window's watching, if any, under the `Watchers` lock.
void drop_watch(shell::AppHandle& app, const std::string& label);

// The command: arguments `root` (text or null) and `files` (list of text).
void set_watch_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::workspace
