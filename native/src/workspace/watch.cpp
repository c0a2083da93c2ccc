/*
 * Keeps a watcher for each window label and forwards its reports to that window. set_watch works
 * out the targets, makes a watcher that feeds a channel, and starts a detached thread in which
 * watch_batch_loop empties that channel, filters the paths and emits them. The map of watchers is
 * shared between calls and guarded by its mutex. The thread holds the app by reference, so the app
 * must outlive it.
 */
#include "workspace/watch.h"

#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fatal.h"
#include "platform/utf8.h"
#include "shell/args.h"

namespace tavro::workspace {
namespace {

// The length test lets "." through; ".git" is hidden, and so is "...".
bool hidden_component(std::string_view component) {
  return component.size() > 1 && component.front() == '.' && component != ".." &&
         platform::is_valid_utf8(component);
}

// Only the part after the first `below` bytes is examined. For "/home/u/.cfg/notes/a/.git/x" with
// below 18, ".cfg" is skipped, the empty piece before the slash and "a" pass, and ".git" hides the
// path. The clamp matters because removing more than the view holds is undefined.
bool visible(const platform::ChangedPath& changed) {
  std::string_view rest(changed.path);
  rest.remove_prefix(std::min(changed.below, rest.size()));
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    if (hidden_component(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

std::string page_path(const std::string& path) {
  return platform::is_valid_utf8(path) ? path : platform::utf8_lossy(path);
}

// An empty cwd means the current folder could not be read; a relative path then stays as given.
std::string absolute(const std::string& path, const std::filesystem::path& cwd) {
  if (path.starts_with('/') || cwd.empty()) return path;
  return (cwd / path).string();
}

std::filesystem::path current_dir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : cwd;
}

// True when `path` lies below `folder`, which may be given with trailing
// slashes ("/notes/" holds "/notes/a.md" as "/notes" does).
bool inside(const std::string& path, std::string_view folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
  // The general rule below fails for "/": it would look for a second slash at index 1 of "/a.md".
  if (folder == "/") return path.starts_with('/') && path.size() > 1;
  // The slash test keeps "/notes2/a.md" out of "/notes". The folder itself does not count as
  // inside.
  return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

void collect_visible_paths(const platform::WatchEvent& event, Batch& batch) {
  if (!event) return;
  for (const auto& changed : *event)
    if (visible(changed)) batch.insert(page_path(changed.path));
}

void watch_batch_loop(std::shared_ptr<platform::WatchChannel> channel, std::string label,
                      shell::AppHandle& app) {
  while (auto first = channel->receive()) {
    Batch batch;
    collect_visible_paths(*first, batch);
    const auto deadline = platform::WatchChannel::Clock::now() + kBatchWindow;
    while (platform::WatchChannel::Clock::now() < deadline) {
      auto next = channel->receive_until(deadline);
      // Leaving the loop still reaches the final drain and the send, so what was gathered is not
      // lost.
      if (!next) break;
      collect_visible_paths(*next, batch);
    }
    // What is queued when the time is up still joins; what comes later
    // starts the next batch, so a steady stream cannot hold a batch back.
    for (const auto& waiting : channel->take_all()) collect_visible_paths(waiting, batch);
    // Hidden paths and error reports can wake the loop and yet add nothing.
    if (batch.empty()) continue;
    // The batch is an ordered set, so paths go out sorted by their bytes, not in order of change.
    Json paths = Json::array();
    for (const auto& path : batch) paths.push_back(path);
    app.emit_to(label, "fs-changed", paths);
  }
}

std::vector<platform::WatchTarget> file_watch_targets(const std::vector<std::string>& files,
                                                      const std::filesystem::path& cwd) {
  std::vector<platform::WatchTarget> targets;
  targets.reserve(files.size());
  for (const auto& file : files)
    targets.push_back({absolute(file, cwd), platform::WatchMode::NonRecursive});
  return targets;
}

std::vector<platform::WatchTarget> watch_targets(const std::optional<std::string>& root,
                                                 const std::vector<std::string>& files,
                                                 const std::filesystem::path& cwd) {
  if (!root) return file_watch_targets(files, cwd);
  // The folder must stay first, as the loop compares each file with front(). Root "/n" with files
  // "/n/a.md" and "/x/b.md" gives "/n" and "/x/b.md".
  std::vector<platform::WatchTarget> targets{
      {absolute(*root, cwd), platform::WatchMode::Recursive}};
  // Open files outside the folder: an outside change to them must be seen
  // as well, or the next save would overwrite it unnoticed.
  for (auto& target : file_watch_targets(files, cwd))
    if (!inside(target.path, targets.front().path)) targets.push_back(std::move(target));
  return targets;
}

std::optional<std::string> set_watch(shell::AppHandle& app, const std::string& label,
                                     const std::optional<std::string>& root,
                                     const std::vector<std::string>& files) {
  auto targets = watch_targets(root, files, current_dir());
  auto& watchers = app.registry().get<Watchers>();
  {
    std::lock_guard lock(watchers.mutex);
    const auto it = watchers.window_watchers.find(label);
    if (it != watchers.window_watchers.end()) {
      // The lists are compared position by position, so the same files in another order start a
      // new watcher.
      if (it->second.targets == targets && it->second.watcher->intact()) return std::nullopt;
      // The old watching goes before the new one is made: if creation fails, or there are no
      // targets, the window is left with none.
      watchers.window_watchers.erase(it);
    }
  }
  if (targets.empty()) return std::nullopt;

  auto channel = std::make_shared<platform::WatchChannel>();
  auto watcher = platform::DirWatcher::create(channel);
  if (!watcher) return watcher.error();
  // A target that cannot be watched (gone, not a file or folder) is passed
  // over; the others still are.
  for (const auto& target : targets) (void)(*watcher)->watch(target);

  try {
    // The watcher was given the channel earlier; the thread takes over this function's own
    // reference.
    std::thread(watch_batch_loop, std::move(channel), label, std::ref(app)).detach();
  } catch (const std::system_error& e) {
    platform::fatal(std::string("could not start the change forwarding thread: ") + e.what());
  }

  // The lock was free while the watcher was being set up, so another call may have stored an entry
  // for this label; insert_or_assign replaces it.
  std::lock_guard lock(watchers.mutex);
  watchers.window_watchers.insert_or_assign(label,
                                            WindowWatch{std::move(targets), std::move(*watcher)});
  return std::nullopt;
}

void drop_watch(shell::AppHandle& app, const std::string& label) {
  auto& watchers = app.registry().get<Watchers>();
  std::lock_guard lock(watchers.mutex);
  watchers.window_watchers.erase(label);
}

void set_watch_command(shell::AppHandle& app, shell::Request& request) {
  auto root = shell::read_optional_path_arg(request.args, request.command, "root");
  if (!root) return request.responder.reject(root.error());
  auto files = shell::read_path_list_arg(request.args, request.command, "files");
  if (!files) return request.responder.reject(files.error());
  if (auto error = set_watch(app, request.window, *root, *files))
    return request.responder.reject(*error);
  request.responder.resolve(nullptr);
}

}  // namespace tavro::workspace
