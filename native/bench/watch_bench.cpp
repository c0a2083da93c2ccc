// Change watching, measured on real folders:
// - one outside write to "fs-changed" (the 300 ms batch window dominates),
//   next to the watcher's own delay from write to report;
// - a burst of 10,000 files in 100 new folders: every path delivered, none
//   twice within one fs-changed (a path may rightly come again in a later
//   one: created in one batch, written in the next), and whether the
//   kernel's queue overflowed;
// - registering 10,000 folders, against `find` walking the same tree;
// - a repeated set_watch with the same folder, against the first.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dir_watcher.h"
#include "report.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"
#include "workspace/watch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tavro;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// A stand-in shell that counts every path it is sent, and every repeat of a
// path within one payload, and wakes a waiter.
class CountingApp : public testing::FakeApp {
 public:
  void emit_to(const std::string&, const std::string&, const Json& payload) override {
    std::lock_guard lock(mutex_);
    std::set<std::string> in_payload;
    for (const auto& item : payload) {
      auto path = item.get<std::string>();
      if (!in_payload.insert(path).second) ++repeats_within_;
      ++counts_[std::move(path)];
    }
    ++sends_;
    last_ = Clock::now();
    changed_.notify_all();
  }
  // Waits for the next send after `seen` sends; its time, or none after 5 s.
  std::optional<Clock::time_point> wait_send(size_t seen) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(5), [&] { return sends_ > seen; }))
      return std::nullopt;
    return last_;
  }
  size_t sends() {
    std::lock_guard lock(mutex_);
    return sends_;
  }
  std::map<std::string, int> counts() {
    std::lock_guard lock(mutex_);
    return counts_;
  }
  size_t repeats_within() {
    std::lock_guard lock(mutex_);
    return repeats_within_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> counts_;
  size_t sends_ = 0;
  size_t repeats_within_ = 0;
  Clock::time_point last_;
};

// A fake shell per measurement, never destroyed: forwarding threads are not
// waited for.
CountingApp& fresh_app() {
  auto& app = *new CountingApp;
  app.registry().manage(std::make_shared<workspace::Watchers>());
  return app;
}

void latency() {
  testing::TempDir dir;
  auto& app = fresh_app();
  workspace::set_watch(app, "main", dir.path().string(), {});
  std::vector<double> to_event;
  for (int i = 0; i < 20; ++i) {
    const size_t seen = app.sends();
    const auto start = Clock::now();
    testing::put(dir / "note.md", std::to_string(i));
    const auto sent = app.wait_send(seen);
    if (!sent) return std::puts("  no fs-changed for a write"), void();
    to_event.push_back(ms(*sent - start));
  }
  auto channel = std::make_shared<platform::WatchChannel>();
  auto watcher = platform::DirWatcher::create(channel);
  (void)(*watcher)->watch({dir.path().string(), platform::WatchMode::Recursive});
  std::vector<double> to_report;
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    testing::put(dir / "note.md", std::to_string(i));
    (void)channel->receive();
    to_report.push_back(ms(Clock::now() - start));
    for (auto& rest : channel->take_all()) (void)rest;  // the write's later events
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (auto& rest : channel->take_all()) (void)rest;
  }
  std::printf("  write to fs-changed: p50 %.1f ms, p95 %.1f ms (batch window 300 ms)\n",
              percentile(to_event, 0.5), percentile(to_event, 0.95));
  std::printf("  write to the watcher's report: p50 %.3f ms, p95 %.3f ms\n",
              percentile(to_report, 0.5), percentile(to_report, 0.95));
}

void burst() {
  testing::TempDir dir;
  auto& app = fresh_app();
  workspace::set_watch(app, "main", dir.path().string(), {});
  // A second watcher on the same folder, read directly, tells of overflows.
  auto channel = std::make_shared<platform::WatchChannel>();
  auto watcher = platform::DirWatcher::create(channel);
  (void)(*watcher)->watch({dir.path().string(), platform::WatchMode::Recursive});

  std::vector<std::string> files;
  const auto start = Clock::now();
  for (int f = 0; f < 100; ++f) {
    const fs::path folder = dir / ("folder-" + std::to_string(f));
    fs::create_directory(folder);
    for (int i = 0; i < 100; ++i) {
      const fs::path file = folder / ("note-" + std::to_string(i) + ".md");
      testing::put(file, "x");
      files.push_back(file.string());
    }
  }
  const auto written = Clock::now();
  auto all_delivered = [&] {
    const auto counts = app.counts();
    return std::ranges::all_of(files, [&](const auto& f) { return counts.contains(f); });
  };
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!all_delivered() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto delivered = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // anything late
  bool overflow = false;
  for (const auto& event : channel->take_all())
    if (!event && event.error() == platform::kOverflowText) overflow = true;

  const auto counts = app.counts();
  const size_t within = app.repeats_within();
  size_t missing = 0, across = 0;
  for (const auto& file : files) {
    const auto it = counts.find(file);
    if (it == counts.end())
      ++missing;
    else if (it->second > 1)
      ++across;
  }
  std::printf(
      "  10,000 files in 100 new folders: written in %.0f ms, all sent %.0f ms later in %zu "
      "fs-changed; %zu missing, %zu twice within one fs-changed, %zu again in a later one; "
      "overflow: %s\n",
      ms(written - start), ms(delivered - written), app.sends(), missing, within, across,
      overflow ? "yes" : "no");
  bench::report_row("count", "watching a burst of 10,000 files: paths missing", missing, "0");
  bench::report_row("count", "watching a burst of 10,000 files: a path twice within one fs-changed",
                    within, "0");
  // Shown only: a path created in one batch and written in the next rightly
  // comes again.
  bench::report_row("count",
                    "watching a burst of 10,000 files: paths sent again in a later fs-changed",
                    across, "-");
  bench::report_row("count", "watching a burst of 10,000 files: overflows", overflow ? 1 : 0, "0");
}

// 100 folders of 100 folders each, with a note in each.
void make_tree(const fs::path& root) {
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 100; ++b) {
      const fs::path folder = root / std::to_string(a) / std::to_string(b);
      fs::create_directories(folder);
      testing::put(folder / "n.md", "n");
    }
}

double run_find(const fs::path& root) {
  const std::string path = root.string();
  const char* argv[] = {"find", path.c_str(), "-type", "d", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return ms(Clock::now() - start);
}

void registration() {
  testing::TempDir dir;
  make_tree(dir.path());
  std::vector<double> watch_times, find_times;
  constexpr int kRounds = 9;
  for (int i = 0; i < kRounds; ++i) {
    const auto watch = [&] {
      auto channel = std::make_shared<platform::WatchChannel>();
      auto watcher = platform::DirWatcher::create(channel);
      const auto start = Clock::now();
      (void)(*watcher)->watch({dir.path().string(), platform::WatchMode::Recursive});
      watch_times.push_back(ms(Clock::now() - start));
    };
    if (i % 2) {
      find_times.push_back(run_find(dir.path()));
      watch();
    } else {
      watch();
      find_times.push_back(run_find(dir.path()));
    }
  }
  const auto watch = bench::stats(watch_times), find = bench::stats(find_times);
  std::printf(
      "  registering 10,101 folders, %d rounds alternating: watcher %s; find over them %s; ratio "
      "of medians %.2f\n",
      kRounds, bench::show(watch).c_str(), bench::show(find).c_str(), watch.median / find.median);
  bench::report_row("ratio", "watching 10,101 folders, against find", watch.median / find.median,
                    "-");

  auto& app = fresh_app();
  auto start = Clock::now();
  workspace::set_watch(app, "main", dir.path().string(), {});
  const double first = ms(Clock::now() - start);
  std::vector<double> again;
  for (int i = 0; i < 100; ++i) {
    start = Clock::now();
    workspace::set_watch(app, "main", dir.path().string(), {});
    again.push_back(ms(Clock::now() - start));
  }
  std::printf("  set_watch of that folder: first %.1f ms, again with the same folder %.4f ms\n",
              first, percentile(again, 0.5));
}

}  // namespace

int main() {
  latency();
  burst();
  registration();
}
