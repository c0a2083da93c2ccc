/*
 * Exercises the folder watcher against the real file system and kernel by making changes in
 * temporary folders. Watching ties a watcher to its channel and reads reports only while a test
 * waits in saw(), gathering them into a set the test then inspects. Reports come in the order of
 * the changes, so a test shows that something went unreported by making a later change, waiting
 * for that one and looking at the set. Tests that check messages capture standard error around the
 * calls, and the overflow test holds the watcher's thread in a signal handler while it floods the
 * queue.
 */
#include "platform/dir_watcher.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using testing::put;
using testing::TempDir;

// A watcher on a temporary folder and everything it reported so far, as
// paths relative to the folder.
class Watching {
 public:
  // The folder only serves as the base for relative names; nothing is watched until a test calls
  // watch().
  explicit Watching(const TempDir& dir, size_t budget = folder_watch_budget())
      : root_(dir.path().string()),
        channel_(std::make_shared<WatchChannel>()),
        watcher_(std::move(*DirWatcher::create(channel_, budget))) {}

  DirWatcher& watcher() { return *watcher_; }

  // Waits until `path` is reported (the kernel reports in order, so
  // everything done before it has been reported too); false after 5 s.
  bool saw(const std::string& path) {
    // One deadline covers the whole call, so a stream of other reports cannot prolong the wait.
    const auto deadline = WatchChannel::Clock::now() + std::chrono::seconds(5);
    // A path already gathered returns at once without reading the channel, so waiting for a second
    // report of it needs forget_seen() first.
    while (!seen_.contains(path)) {
      auto event = channel_->receive_until(deadline);
      if (!event) return false;
      // An error report does not end the wait: it is kept for errors() and the reports behind it
      // are still read.
      if (!*event) {
        errors_.push_back(event->error());
        continue;
      }
      // The whole report is taken in even when its first path is the one wanted, so the set may
      // also hold later changes.
      for (const auto& changed : **event) {
        seen_.insert(relative(changed.path));
        // For the watched folder itself `below` equals the path's length, which makes this an
        // empty string.
        below_[relative(changed.path)] = changed.path.substr(changed.below);
      }
    }
    return true;
  }
  // Writes a marker file and waits for it: everything before is reported.
  void settle() {
    // Works only where the marker is covered by a target: its folder is watched, or the marker is
    // a target of its own.
    put(fs::path(root_) / "marker", "m");
    ASSERT_TRUE(saw("marker"));
  }
  const std::set<std::string>& seen() const { return seen_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // Drops only what was already read; reports still waiting in the channel turn up in the next
  // wait.
  void forget_seen() { seen_.clear(); }
  std::string below(const std::string& path) { return below_[path]; }

 private:
  std::string relative(const std::string& path) const {
    if (path == root_) return ".";
    // The added slash keeps a sibling out: with a root of /tmp/a, the path /tmp/ab/x is outside.
    if (path.starts_with(root_ + "/")) return path.substr(root_.size() + 1);
    return "outside:" + path;
  }

  std::string root_;
  // Must stay declared before watcher_: members are initialised in this order, and create() is
  // given the channel.
  std::shared_ptr<WatchChannel> channel_;
  std::unique_ptr<DirWatcher> watcher_;
  std::set<std::string> seen_;
  std::vector<std::string> errors_;
  std::map<std::string, std::string> below_;
};

void append(const fs::path& path, std::string_view bytes) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before this returns.
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// The way a safe save replaces a file: a temporary file renamed over it.
void replace_by_rename(const fs::path& path, std::string_view bytes) {
  // For a.md this is .a.md.tmp~ in the same folder, a name the rename scenario expects to see
  // reported.
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp~");
  put(temp, bytes);
  fs::rename(temp, path);
}

struct Scenario {
  const char* name;
  std::function<void(const fs::path&)> before;  // before the watch
  std::function<void(const fs::path&)> change;
  // Relative to the watched folder, in no required order, except that the first one is also
  // checked for its `below` part.
  std::vector<std::string> reported;
};

TEST(DirWatcher, ReportsEveryKindOfChangeBelowAFolder) {
  const Scenario scenarios[] = {
      {"in-place write",
       [](auto& r) { put(r / "a.md", "1"); },
       [](auto& r) { append(r / "a.md", "2"); },
       {"a.md"}},
      {"temporary file and rename",
       [](auto& r) { put(r / "a.md", "1"); },
       [](auto& r) { replace_by_rename(r / "a.md", "2"); },
       {"a.md", ".a.md.tmp~"}},
      {"new folders with a file written at once",
       [](auto&) {},
       [](auto& r) {
         // The inner folders may exist before the watcher has registered the outer one, so they
         // must also be found by listing it.
         fs::create_directories(r / "a/b/c");
         put(r / "a/b/c/x.md", "x");
       },
       {"a", "a/b", "a/b/c", "a/b/c/x.md"}},
      {"folder renamed, then written inside",
       [](auto& r) { fs::create_directories(r / "d/e"); },
       [](auto& r) {
         // The watches were added under the old name, yet the file written next must be reported
         // below f.
         fs::rename(r / "d", r / "f");
         put(r / "f/e/x.md", "x");
       },
       {"d", "f", "f/e", "f/e/x.md"}},
      {"folder moved in with content, then written inside",
       [](auto& r) { fs::create_directories(r / "../in-outside/sub"); },
       [](auto& r) {
         // The folder lies beside the watched one, so this write raises no event; n.md can only be
         // found once the folder has moved in.
         put(r / "../in-outside/sub/n.md", "n");
         fs::rename(r / "../in-outside", r / "m");
         put(r / "m/sub/n2.md", "n");
       },
       {"m", "m/sub", "m/sub/n.md", "m/sub/n2.md"}},
      {"deep and hidden folders are watched too",
       [](auto& r) {
         fs::create_directories(r / ".git/objects/ab");
         fs::create_directories(r / "node_modules/x");
       },
       [](auto& r) {
         put(r / ".git/objects/ab/cd", "o");
         put(r / "node_modules/x/y.js", "y");
       },
       {".git/objects/ab/cd", "node_modules/x/y.js"}},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Names are relative to this outer folder, one level above the watched one, which leaves room
    // for things outside the watch.
    TempDir outer;
    const fs::path root = outer / "root";
    fs::create_directory(root);
    s.before(root);
    Watching w(outer);
    ASSERT_TRUE(w.watcher().watch({root.string(), WatchMode::Recursive}));
    s.change(root);
    for (const auto& path : s.reported) EXPECT_TRUE(w.saw("root/" + path)) << path;
    EXPECT_EQ(w.below("root/" + s.reported.front()), s.reported.front());
  }
}

TEST(DirWatcher, ForgetsAFolderMovedOut) {
  TempDir dir;
  fs::create_directories(dir / "root/d");
  fs::create_directories(dir / "away");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({(dir / "root").string(), WatchMode::Recursive}));
  fs::rename(dir / "root/d", dir / "away/d");
  // The folder is the same one under a new name, so a watch left on it would still report this
  // write.
  put(dir / "away/d/x.md", "x");
  put(dir / "root/after.md", "a");
  ASSERT_TRUE(w.saw("root/after.md"));
  EXPECT_TRUE(w.seen().contains("root/d"));
  EXPECT_FALSE(w.seen().contains("away/d/x.md"));
  EXPECT_FALSE(w.seen().contains("root/d/x.md"));
  // Losing a folder below the target is not losing the target.
  EXPECT_TRUE(w.watcher().intact());
}

TEST(DirWatcher, FollowsNoLinkBelowTheFolder) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "root");
  fs::create_directory_symlink(dir / "elsewhere", dir / "root/link");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({(dir / "root").string(), WatchMode::Recursive}));
  put(dir / "elsewhere/x.md", "x");
  put(dir / "root/after.md", "a");
  ASSERT_TRUE(w.saw("root/after.md"));
  // The set must match exactly, so a report under either the link's name or the real folder's
  // fails here.
  EXPECT_THAT(w.seen(), ::testing::ElementsAre("root/after.md"));
}

TEST(DirWatcher, ReadingAndListingReportNothing) {
  TempDir dir;
  fs::create_directories(dir / "sub/deeper");
  put(dir / "a.md", "a");
  put(dir / "sub/deeper/b.md", "b");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({dir.path().string(), WatchMode::Recursive}));
  // The iterator opens and lists each folder, and each file is read in full, before the marker is
  // written.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file()) (void)testing::bytes_of(entry.path());
  w.settle();
  EXPECT_THAT(w.seen(), ::testing::ElementsAre("marker"));
}

TEST(DirWatcher, SingleFileIsSeenThroughItsFolderAcrossAReplace) {
  TempDir dir;
  put(dir / "a.md", "1");
  put(dir / "b.md", "1");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({(dir / "a.md").string(), WatchMode::NonRecursive}));
  ASSERT_TRUE(w.watcher().watch({(dir / "marker").string(), WatchMode::NonRecursive}) ==
              std::unexpected(std::string("No such file or directory (os error 2)")));
  put(dir / "marker", "");  // exists now, but was not watched
  // Only named files are reported here, so settle() needs the marker to be a target too.
  ASSERT_TRUE(w.watcher().watch({(dir / "marker").string(), WatchMode::NonRecursive}));

  replace_by_rename(dir / "a.md", "2");
  append(dir / "b.md", "2");
  ASSERT_TRUE(w.saw("a.md"));
  EXPECT_EQ(w.below("a.md"), "a.md");
  // Without this the next saw("a.md") would return at once, on the strength of the replace.
  w.forget_seen();
  append(dir / "a.md", "3");  // the replaced file, written again
  ASSERT_TRUE(w.saw("a.md"));
  w.settle();
  EXPECT_THAT(w.seen(), ::testing::ElementsAre("a.md", "marker"));
}

TEST(DirWatcher, ASingleFileThatIsALinkIsSeenWhereItLeads) {
  TempDir dir;
  fs::create_directories(dir / "notes");
  fs::create_directories(dir / "store");
  put(dir / "store/real.md", "1");
  fs::create_symlink(dir / "store/real.md", dir / "notes/link.md");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({(dir / "notes/link.md").string(), WatchMode::NonRecursive}));
  append(dir / "store/real.md", "2");
  ASSERT_TRUE(w.saw("notes/link.md"));
  EXPECT_EQ(w.below("notes/link.md"), "link.md");
  w.forget_seen();
  replace_by_rename(dir / "store/real.md", "3");  // a safe save through the link
  ASSERT_TRUE(w.saw("notes/link.md"));
  // The change was made in store, but a report naming anything there would add an element and
  // fail.
  EXPECT_THAT(w.seen(), ::testing::ElementsAre("notes/link.md"));
}

TEST(DirWatcher, ReportsTheFolderItselfWhenItIsDeletedAndIsNoLongerIntact) {
  TempDir dir;
  fs::create_directories(dir / "root/sub");
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({(dir / "root").string(), WatchMode::Recursive}));
  EXPECT_TRUE(w.watcher().intact());
  fs::remove_all(dir / "root");
  // remove_all deletes sub before root, so the report of sub has been read by the time this
  // returns.
  ASSERT_TRUE(w.saw("root"));
  EXPECT_TRUE(w.seen().contains("root/sub"));
  EXPECT_FALSE(w.watcher().intact());
}

TEST(DirWatcher, TargetsThatCannotBeWatchedFail) {
  TempDir dir;
  Watching w(dir);
  EXPECT_FALSE(w.watcher().watch({(dir / "missing").string(), WatchMode::Recursive}));
  EXPECT_FALSE(w.watcher().intact());
  // System folders are never entered, whatever their file system claims.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(w.watcher().watch({"/proc", WatchMode::Recursive}));
  EXPECT_FALSE(w.watcher().watch({"/dev", WatchMode::Recursive}));
  // Asked a second time, /proc fails again but must add no second line to the text compared below.
  EXPECT_FALSE(w.watcher().watch({"/proc", WatchMode::Recursive}));
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told,
            "change watching: /proc is a system folder and is not watched\n"
            "change watching: /dev is a system folder and is not watched\n");
}

TEST(DirWatcher, StaysWithinTheBudgetOfFolderWatchesAndSaysSoOnce) {
  TempDir dir;
  for (const char* name : {"a", "b", "c", "d", "e"}) fs::create_directories(dir / name);
  // The budget is shared by the process, so it is counted from what is held now: one watch for the
  // root and two for its folders.
  const size_t budget = folder_watches_in_use() + 3;
  ::testing::internal::CaptureStderr();
  {
    Watching w(dir, budget);
    ASSERT_TRUE(w.watcher().watch({dir.path().string(), WatchMode::Recursive}));
    EXPECT_EQ(folder_watches_in_use(), budget);
    fs::create_directory(dir / "f");  // a new folder, over the budget as well
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) put(dir / name / "x.md", "x");
    w.settle();
    // Which two folders get a watch depends on the order of listing, so they are counted and not
    // named.
    size_t seen_inside = 0;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
      seen_inside += w.seen().contains(std::string(name) + "/x.md");
    EXPECT_EQ(seen_inside, 2u);  // the root and two of its folders are watched
  }
  // The block has destroyed the watcher, which must have given back all three of its watches.
  EXPECT_EQ(folder_watches_in_use(), budget - 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "change watching: the limit of " + std::to_string(budget) +
                " watched folders is reached; further folders are not watched\n");
}

// The threads of the process that run a watcher.
std::set<pid_t> watcher_threads() {
  std::set<pid_t> out;
  // Each entry is named by its thread id, the number tgkill takes; the kernel ends the name in
  // comm with a line break.
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    if (testing::bytes_of(task.path() / "comm") == "dir-watcher\n")
      out.insert(std::stoi(task.path().filename().string()));
  return out;
}

std::atomic<bool> g_stalled{false};

// Holds the watcher's thread in a signal handler while the kernel's queue
// fills up behind it.
void stall(int) {
  // Set before the pause of 1.5 s, so that the test can start filling the queue while the thread
  // is held.
  g_stalled = true;
  const timespec pause{1, 500'000'000};
  ::nanosleep(&pause, nullptr);
}

TEST(DirWatcher, AnOverflowIsReportedAndEveryWatchedFolderRegisteredAfresh) {
  TempDir dir;
  fs::create_directories(dir / "sub/deeper");
  put(dir / "a", "");
  put(dir / "b", "");
  // Taken before the watcher exists, so the difference afterwards is its thread alone, even if
  // others are running.
  const auto before = watcher_threads();
  Watching w(dir);
  ASSERT_TRUE(w.watcher().watch({dir.path().string(), WatchMode::Recursive}));
  std::set<pid_t> added;
  std::ranges::set_difference(watcher_threads(), before, std::inserter(added, added.end()));
  ASSERT_EQ(added.size(), 1u);

  struct sigaction handler {
  }, previous{};
  // Installed before the signal is sent, because the default action of SIGUSR1 ends the process.
  // tgkill then aims at the one thread, where a plain kill could interrupt another.
  handler.sa_handler = stall;
  ::sigaction(SIGUSR1, &handler, &previous);
  ::syscall(SYS_tgkill, ::getpid(), *added.begin(), SIGUSR1);
  while (!g_stalled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Stands when the file below cannot be opened. With this limit the loop makes 16484 changes, 100
  // more than the queue holds.
  size_t queue = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
  // Alternating names, so that the kernel cannot merge repeated events.
  for (size_t i = 0; i < queue + 100; ++i)
    ::utimensat(AT_FDCWD, (dir / (i % 2 ? "a" : "b")).c_str(), nullptr, 0);

  // Touching a and b changes no folder, so the reports of the root, sub and sub/deeper can only
  // come from registering afresh.
  ASSERT_TRUE(w.saw("."));
  EXPECT_TRUE(w.saw("sub"));
  EXPECT_TRUE(w.saw("sub/deeper"));
  EXPECT_THAT(w.errors(), ::testing::Contains(std::string(kOverflowText)));
  put(dir / "sub/deeper/x.md", "x");  // still watched after registering afresh
  EXPECT_TRUE(w.saw("sub/deeper/x.md"));
  EXPECT_TRUE(w.watcher().intact());
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST(DirWatcher, DroppingTheWatcherClosesItsChannel) {
  TempDir dir;
  auto channel = std::make_shared<WatchChannel>();
  auto watcher = DirWatcher::create(channel);
  ASSERT_TRUE(watcher);
  ASSERT_TRUE((*watcher)->watch({dir.path().string(), WatchMode::Recursive}));
  // Destroys the watcher itself, not just its holder; the channel must be closed by the time this
  // returns.
  watcher->reset();
  EXPECT_TRUE(channel->closed());
  // Nothing was changed, so no report is queued, and a closed channel must answer empty instead of
  // blocking.
  EXPECT_FALSE(channel->receive().has_value());
}

}  // namespace
}  // namespace tavro::platform
