#pragma once
// A folder-change watcher over the kernel's change notifications, with a
// background thread of its own that reports what changed on a channel.
//
// - A recursive target watches a folder and every folder below it. A
//   folder's watch is added before the folder is listed, so nothing created
//   meanwhile is missed; folders created or moved in are registered and
//   everything found in them is reported; folders deleted or moved out are
//   forgotten. Links are never followed below the target.
// - A non-recursive target on a file watches its parent folder and reports
//   only that name, so a replace by rename (a safe save) is seen as well as
//   a write in place; a file that is a link is also watched where it leads.
//   On a folder it watches that folder's own entries.
// - Only changes are watched: reading a file or listing a folder reports
//   nothing, so whoever re-reads what changed causes no new report.
// - When the kernel's queue overflows, an error report says so, every
//   target is registered afresh and every watched folder is reported.
// - Folder watches are a per-user kernel resource: all watchers of the
//   process together keep under a budget well below the user's limit, and
//   pseudo file systems (proc, sys, cgroup, the device folder…) are never
//   entered. What is left unwatched is written once to standard error.
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"

namespace tavro::platform {

// The number of folder watches all watchers of the process may hold
// together: a quarter of the user's limit.
size_t folder_watch_budget();

// The number they hold now.
size_t folder_watches_in_use();

enum class WatchMode { Recursive, NonRecursive };

struct WatchTarget {
  std::string path;  // absolute
  WatchMode mode = WatchMode::Recursive;
  bool operator==(const WatchTarget&) const = default;
};

// One changed path. The components from `below` on lie below the watched
// folder (for a single file: its own name); those before it are the folder
// the user chose, whatever its name. For that folder itself, `below` is the
// path's length.
struct ChangedPath {
  std::string path;
  size_t below = 0;
  bool operator==(const ChangedPath&) const = default;
};

// A change report (the paths of one read of the kernel's queue, in order)
// or an error report.
using WatchEvent = std::expected<std::vector<ChangedPath>, std::string>;
using WatchChannel = Channel<WatchEvent>;

// The error report sent when changes were lost to an overflow.
inline constexpr std::string_view kOverflowText = "changes were lost: the queue overflowed";

class DirWatcher {
 public:
  // Starts a watcher that reports into `out`; the error text when the
  // system gives no watcher. It adds no folder watch while the process
  // holds `budget` or more.
  static std::expected<std::unique_ptr<DirWatcher>, std::string> create(
      std::shared_ptr<WatchChannel> out, size_t budget = folder_watch_budget());

  // Stops the background thread, removes every watch and closes the
  // channel.
  ~DirWatcher();
  DirWatcher(const DirWatcher&) = delete;
  DirWatcher& operator=(const DirWatcher&) = delete;

  // Adds a target; fails for a path that is neither an existing file nor an
  // existing folder, or that cannot be watched.
  std::expected<void, std::string> watch(const WatchTarget& target);

  // Whether every target given is still watched: none failed and none was
  // deleted or moved away since.
  bool intact();

  struct State;

 private:
  explicit DirWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavro::platform
