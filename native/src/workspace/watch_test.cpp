/*
 * Checks folder watching from the inside out: which changed paths pass the filter, how a thread
 * running watch_batch_loop turns channel events into "fs-changed" payloads, which targets a root
 * and open files give, and how set_watch behaves on real folders. The loop tests feed a
 * WatchChannel by hand, close it and join the thread before they read the results. The SetWatch
 * tests set the watch first, then write files and poll the events the fake shell recorded.
 */
#include "workspace/watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::workspace {
namespace {

namespace fs = std::filesystem;
using platform::ChangedPath;
using platform::WatchChannel;
using platform::WatchEvent;
using platform::WatchMode;
using platform::WatchTarget;
using testing::put;
using testing::TempDir;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A path below a watched folder, given as "FOLDER|REST".
ChangedPath below(std::string_view folder_and_rest) {
  // The bar is replaced by one slash, and the second member is the offset where the part below the
  // folder starts. "/p|a.md" gives {"/p/a.md", 3} and "/|etc/x" gives {"/etc/x", 1}. The argument
  // must hold a bar: without one, npos + 1 wraps to 0 and the whole text is appended again.
  const size_t bar = folder_and_rest.find('|');
  std::string path(folder_and_rest.substr(0, bar));
  const size_t at = path.ends_with('/') ? path.size() : path.size() + 1;
  if (!path.ends_with('/')) path += '/';
  path += folder_and_rest.substr(bar + 1);
  return {path, at};
}

TEST(CollectVisiblePaths, LooksOnlyBelowTheWatchedFolder) {
  struct Case {
    const char* changed;
    bool visible;
  };
  // A name starting with a dot hides the path when it stands after the bar; the folder's own
  // components don't count. "." and ".." are steps, not hidden names, and node_modules passes like
  // other folders.
  const Case cases[] = {
      {"/home/u/notes|a.md", true},
      {"/home/u/.notes/project|a.md", true},  // the chosen folder is under a dot-folder
      {"/home/u/.notes/project|sub/b.md", true},
      {"/p|.git/index", false},
      {"/p|sub/.cache/x.md", false},
      {"/p|.a.md.tmp~", false},  // a safe save's temporary file
      {"/p|node_modules/x/y.js", true},
      {"/p|a/./b.md", true},
      {"/p|a/../b.md", true},
      {"/p|.\xff/x.md", true},  // a component that is not UTF-8 is not examined
      {"/|.hidden", false},
      {"/|etc/x", true},
      {"/home/.x|.a.md", false},  // a single file: its own name
      {"/home/.x|a.md", true},
  };
  for (const auto& c : cases) {
    Batch batch;
    collect_visible_paths(WatchEvent(std::vector{below(c.changed)}), batch);
    EXPECT_EQ(batch.size(), c.visible ? 1u : 0u) << c.changed;
  }
}

TEST(CollectVisiblePaths, AddsPagePathsOnceAndIgnoresErrorReports) {
  Batch batch{"/p/a.md"};
  // "/p/a.md" is in the batch already and the invalid name comes twice, so each must end up there
  // once, the bad byte replaced by U+FFFD. The last entry is the watched folder itself: its offset
  // 3 lies past the end of the two-character "/p", and the path must still be accepted.
  collect_visible_paths(WatchEvent(std::vector{below("/p|a.md"), below("/p|b\xff.md"),
                                               below("/p|b\xff.md"), ChangedPath{"/p", 3}}),
                        batch);
  collect_visible_paths(WatchEvent(std::unexpected("queue lost")), batch);
  EXPECT_THAT(batch, ::testing::ElementsAre("/p", "/p/a.md", "/p/b\xEF\xBF\xBD.md"));
}

// A fake shell that also notes when each event was sent.
class TimedApp : public testing::FakeApp {
 public:
  // Runs on the loop's thread. The time is stored before the base class records the event, so a
  // test that sees an event in events() also finds its time. The lock is released first, so the
  // two mutexes are not held together.
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    {
      std::lock_guard lock(times_mutex_);
      times_.push_back(Clock::now());
    }
    FakeApp::emit_to(label, event, payload);
  }
  std::vector<Clock::time_point> times() {
    std::lock_guard lock(times_mutex_);
    return times_;
  }

 private:
  std::mutex times_mutex_;
  std::vector<Clock::time_point> times_;
};

WatchEvent change(std::string_view folder_and_rest) {
  return WatchEvent(std::vector{below(folder_and_rest)});
}

TEST(WatchBatchLoop, GathersABurstIntoOneEventAboutABatchWindowAfterItsFirstChange) {
  TimedApp app;
  auto channel = std::make_shared<WatchChannel>();
  std::thread loop(watch_batch_loop, channel, "win-1", std::ref(app));
  const auto first = Clock::now();
  channel->send(change("/p|a.md"));
  std::this_thread::sleep_for(milliseconds(40));
  channel->send(change("/p|a.md"));
  std::this_thread::sleep_for(milliseconds(40));
  channel->send(WatchEvent(std::vector{below("/p|b.md"), below("/p|.git/index")}));
  // Long enough for the batch to go out by its own timer. Closing earlier would flush it and hide
  // a wrong delay.
  std::this_thread::sleep_for(milliseconds(1000));
  channel->close();
  loop.join();

  const auto events = app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].label, "win-1");
  EXPECT_EQ(events[0].event, "fs-changed");
  EXPECT_THAT(events[0].payload.get<std::vector<std::string>>(),
              ::testing::UnorderedElementsAre("/p/a.md", "/p/b.md"));
  const auto after = app.times()[0] - first;
  EXPECT_GE(after, kBatchWindow);
  EXPECT_LT(after, milliseconds(900));  // a generous margin over 300 ms
}

TEST(WatchBatchLoop, BurstsFarApartAreSeparateEvents) {
  TimedApp app;
  auto channel = std::make_shared<WatchChannel>();
  std::thread loop(watch_batch_loop, channel, "win-1", std::ref(app));
  channel->send(change("/p|a.md"));
  std::this_thread::sleep_for(milliseconds(700));
  channel->send(change("/p|b.md"));
  std::this_thread::sleep_for(milliseconds(700));
  channel->close();
  loop.join();
  const auto events = app.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload, Json::array({"/p/a.md"}));
  EXPECT_EQ(events[1].payload, Json::array({"/p/b.md"}));
}

TEST(WatchBatchLoop, AStreamOfChangesIsSentBatchByBatchNotHeldBack) {
  TimedApp app;
  auto channel = std::make_shared<WatchChannel>();
  std::thread loop(watch_batch_loop, channel, "win-1", std::ref(app));
  // The changes come 100 ms apart, closer than the window. A loop that restarted its wait at each
  // change would hold them all until the close and send one event; counting from the first change
  // gives about four, and 3 leaves room for slow scheduling.
  for (int i = 0; i < 12; ++i) {
    channel->send(change("/p|log.md"));
    std::this_thread::sleep_for(milliseconds(100));
  }
  channel->close();
  loop.join();
  EXPECT_GE(app.events().size(), 3u);  // about one per 300 ms of the 1.2 s stream
}

TEST(WatchBatchLoop, SendsNothingForHiddenPathsOrErrors) {
  TimedApp app;
  auto channel = std::make_shared<WatchChannel>();
  std::thread loop(watch_batch_loop, channel, "win-1", std::ref(app));
  // The hidden path and the error arrive together, the second hidden path after a pause longer
  // than the window. None of them leaves a visible path, and that must give no event, not one with
  // an empty array.
  channel->send(change("/p|.git/index"));
  channel->send(WatchEvent(std::unexpected("lost")));
  std::this_thread::sleep_for(milliseconds(500));
  channel->send(change("/p|.cache/x"));
  std::this_thread::sleep_for(milliseconds(500));
  channel->close();
  loop.join();
  EXPECT_TRUE(app.events().empty());
}

TEST(WatchBatchLoop, AChannelClosedMidBatchStillSendsItThenEnds) {
  TimedApp app;
  auto channel = std::make_shared<WatchChannel>();
  std::thread loop(watch_batch_loop, channel, "win-1", std::ref(app));
  channel->send(change("/p|a.md"));
  std::this_thread::sleep_for(milliseconds(50));
  channel->close();
  loop.join();  // ends on its own
  const auto events = app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, Json::array({"/p/a.md"}));
}

TEST(WatchTargets, FolderRecursivelyAndOpenFilesOutsideIt) {
  struct Case {
    std::optional<std::string> root;
    std::vector<std::string> files;
    std::vector<WatchTarget> targets;
  };
  const auto rec = WatchMode::Recursive;
  const auto one = WatchMode::NonRecursive;
  // The root comes first and is watched recursively, so files under it need no target of their
  // own; the rest follow in the order given, not sorted. "/px/a.md" shares the letters of "/p" but
  // isn't below it, so the match must end at a slash. Relative paths are joined to the third
  // argument: "b.md" with "/cwd" gives "/cwd/b.md".
  const Case cases[] = {
      {std::nullopt, {}, {}},
      {std::nullopt, {"/n/b.md", "/n/a.md"}, {{"/n/b.md", one}, {"/n/a.md", one}}},
      {"/p", {}, {{"/p", rec}}},
      {"/p", {"/p/a.md", "/p/sub/b.md"}, {{"/p", rec}}},
      {"/p", {"/px/a.md", "/other/c.md"}, {{"/p", rec}, {"/px/a.md", one}, {"/other/c.md", one}}},
      {"/", {"/x/a.md"}, {{"/", rec}}},
      // A folder given with trailing slashes holds its files all the same.
      {"/p/", {"/p/a.md", "/p/sub/b.md", "/px/a.md"}, {{"/p/", rec}, {"/px/a.md", one}}},
      {"/p//", {"/p/a.md"}, {{"/p//", rec}}},
      {"//", {"/x/a.md"}, {{"//", rec}}},
      {std::nullopt, {"rel/a.md"}, {{"/cwd/rel/a.md", one}}},
      {"proj", {"proj/a.md", "b.md"}, {{"/cwd/proj", rec}, {"/cwd/b.md", one}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(watch_targets(c.root, c.files, "/cwd"), c.targets) << c.root.value_or("null");
}

// set_watch on a real folder, with the fake shell. The fake is never
// destroyed: forwarding threads are not waited for and may outlive a test.
class SetWatch : public ::testing::Test {
 protected:
  SetWatch() : app(*new testing::FakeApp) { app.registry().manage(std::make_shared<Watchers>()); }

  // Waits until a "fs-changed" to `label` has held `path`; false after 5 s.
  bool sent(const std::string& label, const std::string& path) {
    // Events come from another thread, so this polls a copy of the list every 20 ms instead of
    // looking once.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      for (const auto& e : app.events())
        if (e.label == label && e.event == "fs-changed")
          for (const auto& p : e.payload)
            if (p == path) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
  std::vector<std::string> all_sent() {
    std::vector<std::string> paths;
    for (const auto& e : app.events())
      for (const auto& p : e.payload) paths.push_back(p.get<std::string>());
    return paths;
  }
  // The lock ends with the return, so use the pointer for comparing identity and not for calls: a
  // later set_watch or drop_watch may have destroyed the watcher. Null means the label has no
  // watcher.
  platform::DirWatcher* watcher_of(const std::string& label) {
    auto& watchers = app.registry().get<Watchers>();
    std::lock_guard lock(watchers.mutex);
    const auto it = watchers.window_watchers.find(label);
    return it == watchers.window_watchers.end() ? nullptr : it->second.watcher.get();
  }

  testing::FakeApp& app;
  TempDir dir;
};

TEST_F(SetWatch, SendsChangesOfTheFolderToThatWindowOnly) {
  fs::create_directories(dir / "p/.git");
  fs::create_directories(dir / "p/node_modules/x");
  fs::create_directories(dir / "q");
  EXPECT_EQ(set_watch(app, "win-1", (dir / "p").string(), {}), std::nullopt);
  EXPECT_EQ(set_watch(app, "win-2", (dir / "q").string(), {}), std::nullopt);
  put(dir / "p/.git/index", "i");
  put(dir / "p/node_modules/x/y.js", "y");
  put(dir / "p/a.md", "a");
  ASSERT_TRUE(sent("win-1", (dir / "p/a.md").string()));
  EXPECT_TRUE(sent("win-1", (dir / "p/node_modules/x/y.js").string()));
  for (const auto& e : app.events()) EXPECT_EQ(e.label, "win-1");
  for (const auto& path : all_sent())
    EXPECT_THAT(path, ::testing::Not(::testing::HasSubstr(".git")));
}

TEST_F(SetWatch, AProjectUnderADotFolderStillSeesItsChanges) {
  fs::create_directories(dir / ".notes/project");
  ASSERT_EQ(set_watch(app, "main", (dir / ".notes/project").string(), {}), std::nullopt);
  put(dir / ".notes/project/a.md", "a");
  EXPECT_TRUE(sent("main", (dir / ".notes/project/a.md").string()));
}

TEST_F(SetWatch, OpenFilesOutsideTheProjectAreWatchedToo) {
  fs::create_directories(dir / "p");
  fs::create_directories(dir / "other");
  // Made before the watch is set, because a missing file can't be a target. It lies beside p, so
  // the recursive watch on p does not cover it.
  put(dir / "other/o.md", "o");
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {(dir / "other/o.md").string()}),
            std::nullopt);
  put(dir / "other/o.md", "changed");
  EXPECT_TRUE(sent("main", (dir / "other/o.md").string()));
}

TEST_F(SetWatch, TheSameTargetsKeepTheWatcherAndItsChanges) {
  fs::create_directories(dir / "p");
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {"/elsewhere/x.md"}), std::nullopt);
  // The file outside is missing, so this watcher lacks a target: asked again,
  // it is made anew and may find the file now.
  auto* lacking = watcher_of("main");
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {"/elsewhere/x.md"}), std::nullopt);
  EXPECT_NE(watcher_of("main"), lacking);

  // Without the outside file the target list is just the folder, which exists, so this watcher
  // lacks nothing and may be kept.
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {}), std::nullopt);
  auto* kept = watcher_of("main");
  put(dir / "p/a.md", "a");
  // a.md lies inside the folder, so the target list is unchanged and the call must keep the
  // watcher. The change made just before must survive the call, which a rebuilt watcher could
  // lose.
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {(dir / "p/a.md").string()}),
            std::nullopt);
  EXPECT_EQ(watcher_of("main"), kept);
  EXPECT_TRUE(sent("main", (dir / "p/a.md").string()));

  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {"/other.md"}), std::nullopt);
  EXPECT_NE(watcher_of("main"), kept);
}

TEST_F(SetWatch, NoTargetsDropTheWatcher) {
  fs::create_directories(dir / "p");
  ASSERT_EQ(set_watch(app, "main", (dir / "p").string(), {}), std::nullopt);
  ASSERT_NE(watcher_of("main"), nullptr);
  EXPECT_EQ(set_watch(app, "main", std::nullopt, {}), std::nullopt);
  EXPECT_EQ(watcher_of("main"), nullptr);
}

TEST_F(SetWatch, OpenFilesOfAWindowWithoutFolderRelativeToTheWorkingFolder) {
  put(dir / "a.md", "a");
  put(dir / "b.md", "b");
  const auto was = fs::current_path();
  fs::current_path(dir.path());
  ASSERT_EQ(set_watch(app, "main", std::nullopt, {"a.md", (dir / "gone.md").string()}),
            std::nullopt);
  // The working folder belongs to the whole process, so it is put back at once. By then the watch
  // must hold the absolute path, or the change to a.md would be missed. gone.md does not exist,
  // and that alone must not make set_watch report an error.
  fs::current_path(was);
  put(dir / "b.md", "not watched");
  put(dir / "a.md", "changed");
  ASSERT_TRUE(sent("main", (dir / "a.md").string()));
  EXPECT_THAT(all_sent(), ::testing::Each(dir / "a.md"));
}

TEST_F(SetWatch, DropWatchRemovesTheWindowsWatcher) {
  ASSERT_EQ(set_watch(app, "win-3", dir.path().string(), {}), std::nullopt);
  drop_watch(app, "win-3");
  EXPECT_EQ(watcher_of("win-3"), nullptr);
}

TEST_F(SetWatch, TheCommandReadsItsArguments) {
  struct Case {
    Json args;
    bool ok;
    std::string error;
  };
  // A missing root counts as null, while files is required. For wrong types, a number as root or
  // inside files, a refusal is enough and its wording is left open.
  const Case cases[] = {
      {{{"root", nullptr}, {"files", Json::array()}}, true, ""},
      {{{"files", Json::array()}}, true, ""},
      {{{"root", nullptr}},
       false,
       "invalid args `files` for command `set_watch`: command set_watch missing required key "
       "files"},
      {{{"root", 3}, {"files", Json::array()}}, false, ""},
      {{{"root", nullptr}, {"files", Json::array({1})}}, false, ""},
  };
  for (const auto& c : cases) {
    auto answer = std::make_shared<testing::RecordedAnswer>();
    shell::Request request{"set_watch", c.args, "main", testing::recording_responder(answer)};
    // The answer is read right after the call with no wait, so the command has to respond before
    // it returns, and exactly once.
    set_watch_command(app, request);
    ASSERT_EQ(answer->count, 1) << c.args.dump();
    EXPECT_EQ(answer->answer.ok, c.ok) << c.args.dump();
    if (c.ok) {
      EXPECT_TRUE(answer->answer.value.is_null());
    }
    if (!c.error.empty()) {
      EXPECT_EQ(answer->answer.error, c.error);
    }
  }
}

}  // namespace
}  // namespace tavro::workspace
