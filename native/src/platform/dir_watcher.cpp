#include "platform/dir_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/os_error.h"

namespace tavro::platform {
namespace {

// What counts as a change. Reads and listings (IN_ACCESS, IN_OPEN,
// IN_CLOSE_NOWRITE) are left out: they would turn every refresh of the tree
// into a new change. IN_CLOSE_WRITE closes a long write, so the last batch
// of a slow writer still comes after its end.
constexpr uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                 IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_EXCL_UNLINK | IN_ONLYDIR;

// File systems that hold the kernel's own objects rather than files: watching
// them is useless at best (proc, sys) and a stream of noise at worst.
constexpr unsigned long kPseudoFileSystems[] = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
    DEVPTS_SUPER_MAGIC, DEBUGFS_MAGIC,  TRACEFS_MAGIC,      SECURITYFS_MAGIC,
    PSTOREFS_MAGIC,     BPF_FS_MAGIC,   BINFMTFS_MAGIC,     SELINUX_MAGIC,
    SMACK_MAGIC,        EFIVARFS_MAGIC, NSFS_MAGIC,         AUTOFS_SUPER_MAGIC,
};

std::atomic<size_t> g_watches_in_use{0};

size_t read_budget() {
  size_t limit = 8192;  // the kernel's historical default
  std::ifstream in("/proc/sys/fs/inotify/max_user_watches");
  size_t read = 0;
  if (in >> read && read > 0) limit = read;
  return std::max<size_t>(limit / 4, 1);
}

// The device folder is a pseudo folder too, but devtmpfs reports itself as
// an ordinary tmpfs; it is known by its identity instead.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
};
const FileId& device_folder() {
  static const FileId id = [] {
    struct stat st {};
    if (::stat("/dev", &st) != 0) return FileId{};
    return FileId{st.st_dev, st.st_ino};
  }();
  return id;
}

bool is_system_folder(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) == 0 &&
      std::ranges::find(kPseudoFileSystems, static_cast<unsigned long>(fs.f_type)) !=
          std::end(kPseudoFileSystems))
    return true;
  struct stat st {};
  const FileId& dev = device_folder();
  return ::fstat(fd, &st) == 0 && dev.ino != 0 && st.st_dev == dev.dev && st.st_ino == dev.ino;
}

std::string join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Where the components below a folder begin in the paths of its entries.
size_t below_of(const std::string& folder) {
  return folder.ends_with('/') ? folder.size() : folder.size() + 1;
}

std::string normalized(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

// One watched folder, by its watch descriptor.
struct Node {
  std::string path;
  int parent = -1;  // the tree folder above, or -1 for the top of a target
  std::string name;
  std::map<std::string, int> children;  // watched sub-folders by name
  bool tree = false;                    // part of a folder target: every entry reported
  bool recursive = false;               // new sub-folders are registered
  size_t below = 0;                     // of the target's top folder
  // Single files watched through this folder: for each name, the paths to
  // report when it changes (the file as its target names it, and a link
  // elsewhere that leads to it).
  std::map<std::string, std::vector<ChangedPath>> files;
};

}  // namespace

size_t folder_watch_budget() {
  static const size_t budget = read_budget();
  return budget;
}

size_t folder_watches_in_use() { return g_watches_in_use; }

struct DirWatcher::State {
  std::shared_ptr<WatchChannel> out;
  size_t budget = 0;
  int inotify_fd = -1;
  int stop_fd = -1;
  std::thread thread;

  std::mutex mutex;  // guards everything below
  std::unordered_map<int, Node> nodes;
  std::vector<WatchTarget> targets;
  bool intact = true;
  bool over_budget = false;
  bool told_budget = false;
  std::vector<std::string> system_folders;  // skipped, not yet told
  std::set<std::string> told_system;

  ~State() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
    g_watches_in_use -= nodes.size();
  }

  // Adds a watch on a folder opened as `fd`, or finds the one it already
  // has. Answers the descriptor, or -1 when the folder is left unwatched.
  int add_watch(int fd, const std::string& path, bool follow) {
    if (is_system_folder(fd)) {
      system_folders.push_back(path);
      return -1;
    }
    if (g_watches_in_use >= budget) {
      over_budget = true;
      return -1;
    }
    const int wd =
        ::inotify_add_watch(inotify_fd, path.c_str(), kChangeMask | (follow ? 0 : IN_DONT_FOLLOW));
    if (wd < 0) {
      if (errno == ENOSPC) over_budget = true;
      return -1;
    }
    if (nodes.try_emplace(wd).second) ++g_watches_in_use;
    return wd;
  }

  // Registers `top` and, when recursive, every folder below it; each folder
  // is watched before it is listed. With `found`, every entry met is
  // reported (a folder that arrived with content). Answers false when `top`
  // itself could not be watched.
  bool register_tree(const std::string& top, int parent, const std::string& top_name, size_t below,
                     bool recursive, bool follow_top, std::vector<ChangedPath>* found) {
    struct Pending {
      std::string path;
      int parent;
      std::string name;
    };
    std::vector<Pending> stack{{top, parent, top_name}};
    bool top_watched = false;
    while (!stack.empty()) {
      Pending item = std::move(stack.back());
      stack.pop_back();
      const bool is_top = item.parent == parent && item.path == top;
      const int flags =
          O_RDONLY | O_DIRECTORY | O_CLOEXEC | ((is_top && follow_top) ? 0 : O_NOFOLLOW);
      const int fd = ::open(item.path.c_str(), flags);
      if (fd < 0) continue;
      const int wd = add_watch(fd, item.path, is_top && follow_top);
      if (wd < 0 || nodes.at(wd).tree) {
        // Unwatched, or already watched as part of a tree (the same folder
        // reached twice, through a bind mount): not listed again.
        ::close(fd);
        continue;
      }
      if (is_top) top_watched = true;
      Node& node = nodes.at(wd);
      node.path = item.path;
      node.parent = item.parent;
      node.name = item.name;
      node.tree = true;
      node.recursive = recursive;
      node.below = below;
      if (item.parent >= 0) nodes.at(item.parent).children[item.name] = wd;

      DIR* dir = ::fdopendir(fd);
      if (!dir) {
        ::close(fd);
        continue;
      }
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = join(item.path, name);
        if (found) found->push_back({path, below});
        if (!recursive) continue;
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
          struct stat st {};
          is_dir = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(st.st_mode);
        }
        if (is_dir) stack.push_back({path, wd, name});
      }
      ::closedir(dir);
    }
    return top_watched;
  }

  std::expected<void, std::string> register_target(const WatchTarget& target) {
    struct stat st {};
    if (::stat(target.path.c_str(), &st) != 0) return std::unexpected(last_os_error_text());
    if (S_ISDIR(st.st_mode)) {
      const bool recursive = target.mode == WatchMode::Recursive;
      if (!register_tree(target.path, -1, {}, below_of(target.path), recursive, true, nullptr))
        return std::unexpected(std::string("the folder cannot be watched"));
      return {};
    }
    if (target.mode == WatchMode::Recursive) return std::unexpected(os_error_text(ENOTDIR));
    const size_t slash = target.path.rfind('/');
    const ChangedPath reported{target.path, slash + 1};
    if (auto watched = watch_file(target.path, reported); !watched) return watched;
    // A link is seen through its own folder (replaced or removed) and through
    // the file it leads to, which is where writes to it land.
    struct stat link {};
    if (::lstat(target.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* real = ::realpath(target.path.c_str(), nullptr);
      if (real) {
        (void)watch_file(real, reported);
        std::free(real);
      }
    }
    return {};
  }

  // Watches the folder of the file at `path` for its name, reporting
  // `reported` when it changes.
  std::expected<void, std::string> watch_file(const std::string& path,
                                              const ChangedPath& reported) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_os_error_text());
    const int wd = add_watch(fd, folder, true);
    ::close(fd);
    if (wd < 0) return std::unexpected(std::string("the file's folder cannot be watched"));
    Node& node = nodes.at(wd);
    if (node.path.empty()) node.path = folder;
    auto& paths = node.files[path.substr(slash + 1)];
    if (std::ranges::find(paths, reported) == paths.end()) paths.push_back(reported);
    return {};
  }

  // Drops a folder and everything watched below it. `remove` also removes
  // the kernel's watch (a folder moved away keeps its watch otherwise).
  void forget(int wd, bool remove) {
    const auto it = nodes.find(wd);
    if (it == nodes.end()) return;
    Node node = std::move(it->second);
    nodes.erase(it);
    --g_watches_in_use;
    if (remove) ::inotify_rm_watch(inotify_fd, wd);
    for (const auto& [name, child] : node.children) forget(child, remove);
    if (node.parent >= 0) {
      const auto parent = nodes.find(node.parent);
      if (parent != nodes.end()) parent->second.children.erase(node.name);
    } else {
      intact = false;  // the top of a target, or a single file's folder, is gone
    }
  }

  // After the kernel's queue overflowed: every target registered afresh,
  // every watched folder and file reported.
  void reregister(std::vector<ChangedPath>& report) {
    for (const auto& [wd, node] : nodes) ::inotify_rm_watch(inotify_fd, wd);
    g_watches_in_use -= nodes.size();
    nodes.clear();
    intact = true;
    for (const auto& target : targets)
      if (!register_target(target)) intact = false;
    for (const auto& [wd, node] : nodes) {
      if (node.tree) report.push_back({node.path, std::min(node.below, node.path.size())});
      for (const auto& [name, paths] : node.files)
        report.insert(report.end(), paths.begin(), paths.end());
    }
  }

  void handle(const inotify_event& event, const std::string& name,
              std::vector<ChangedPath>& report) {
    const auto it = nodes.find(event.wd);
    if (it == nodes.end()) return;
    if (event.mask & IN_IGNORED) {
      forget(event.wd, false);
      return;
    }
    const Node& node = it->second;
    if (name.empty()) {
      // The folder itself. Below the top, its parent's event reports it.
      if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && node.parent < 0) {
        if (node.tree) report.push_back({node.path, std::min(node.below, node.path.size())});
        for (const auto& [file, paths] : node.files)
          report.insert(report.end(), paths.begin(), paths.end());
        forget(event.wd, true);
      }
      return;
    }
    if (const auto file = node.files.find(name); file != node.files.end())
      report.insert(report.end(), file->second.begin(), file->second.end());
    if (!node.tree) return;
    const std::string path = join(node.path, name);
    const size_t below = node.below;
    report.push_back({path, below});
    if (!(event.mask & IN_ISDIR) || !node.recursive) return;
    if (event.mask & (IN_MOVED_FROM | IN_DELETE)) {
      const auto child = node.children.find(name);
      if (child != node.children.end()) forget(child->second, true);
    }
    if (event.mask & (IN_CREATE | IN_MOVED_TO))
      register_tree(path, event.wd, name, below, true, false, &report);
  }

  // Writes to standard error, once per watcher and folder, what was left
  // unwatched.
  void tell_unwatched() {
    if (over_budget && !told_budget) {
      told_budget = true;
      std::fprintf(stderr,
                   "change watching: the limit of %zu watched folders is reached; "
                   "further folders are not watched\n",
                   budget);
    }
    for (const auto& path : system_folders)
      if (told_system.insert(path).second)
        std::fprintf(stderr, "change watching: %s is a system folder and is not watched\n",
                     path.c_str());
    system_folders.clear();
  }

  void run() {
    std::vector<char> buffer(256 * 1024);
    pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        out->send(std::unexpected(last_os_error_text()));
        return;
      }
      if (fds[1].revents) return;
      const ssize_t n = ::read(inotify_fd, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        out->send(std::unexpected(last_os_error_text()));
        return;
      }
      std::vector<ChangedPath> report;
      bool overflow = false;
      {
        std::lock_guard lock(mutex);
        for (ssize_t at = 0; at < n;) {
          inotify_event event;
          std::memcpy(&event, buffer.data() + at, sizeof event);
          // The name is padded with NULs up to its length.
          const char* name = buffer.data() + at + sizeof event;
          const std::string name_text(name, ::strnlen(name, event.len));
          at += static_cast<ssize_t>(sizeof event + event.len);
          if (event.mask & IN_Q_OVERFLOW) {
            overflow = true;
            continue;
          }
          handle(event, name_text, report);
        }
        if (overflow) reregister(report);
        tell_unwatched();
      }
      if (overflow) out->send(std::unexpected(std::string(kOverflowText)));
      if (!report.empty()) out->send(std::move(report));
    }
  }
};

DirWatcher::DirWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::expected<std::unique_ptr<DirWatcher>, std::string> DirWatcher::create(
    std::shared_ptr<WatchChannel> out, size_t budget) {
  auto state = std::make_unique<State>();
  state->out = std::move(out);
  state->budget = budget;
  state->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state->inotify_fd < 0) return std::unexpected(last_os_error_text());
  state->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (state->stop_fd < 0) return std::unexpected(last_os_error_text());
  try {
    state->thread = std::thread([s = state.get()] { s->run(); });
    ::pthread_setname_np(state->thread.native_handle(), "dir-watcher");
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return std::unique_ptr<DirWatcher>(new DirWatcher(std::move(state)));
}

DirWatcher::~DirWatcher() {
  const uint64_t one = 1;
  if (::write(state_->stop_fd, &one, sizeof one) < 0) {
    // An eventfd write fails only on counter overflow; the thread is woken
    // all the same.
  }
  if (state_->thread.joinable()) state_->thread.join();
  state_->out->close();
}

std::expected<void, std::string> DirWatcher::watch(const WatchTarget& target) {
  WatchTarget normal{normalized(target.path), target.mode};
  std::lock_guard lock(state_->mutex);
  state_->targets.push_back(normal);
  auto result = state_->register_target(normal);
  if (!result) state_->intact = false;
  state_->tell_unwatched();
  return result;
}

bool DirWatcher::intact() {
  std::lock_guard lock(state_->mutex);
  return state_->intact;
}

}  // namespace tavro::platform
