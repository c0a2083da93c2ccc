// read_dir_tree and count_markdown on big folders, against `find` listing
// the same tree in the same run: a flat folder of 100,000 notes, and 1,000
// folders of 100 files each with a node_modules and a .git folder inside.
// The three are timed in turn, round after round; prints median, min and
// max of each and the ratio of the medians.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "report.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tavro::bench;
constexpr int kRounds = 21;

void touch(const fs::path& path) { std::ofstream(path) << "# note\n"; }

void make_flat(const fs::path& root) {
  fs::create_directories(root);
  char name[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(name, sizeof name, "Note %06d.md", i);
    touch(root / name);
  }
}

void make_nested(const fs::path& root) {
  char name[32];
  for (int f = 0; f < 1000; ++f) {
    std::snprintf(name, sizeof name, "folder-%04d", f);
    const fs::path folder = root / name;
    fs::create_directories(folder / "node_modules" / "pkg");
    fs::create_directories(folder / ".git" / "objects");
    for (int i = 0; i < 100; ++i) {
      std::snprintf(name, sizeof name, i % 4 ? "Note-%03d.md" : "picture-%03d.png", i);
      touch(folder / name);
    }
    for (int i = 0; i < 5; ++i) {
      touch(folder / "node_modules" / "pkg" / ("index" + std::to_string(i) + ".js"));
      touch(folder / ".git" / "objects" / ("obj" + std::to_string(i)));
    }
  }
}

void find(const std::string& root) {
  const char* argv[] = {"find", root.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
}

// One command through the program's dispatcher, as the page calls it; the
// answer's size in bytes (its JSON text when it comes as text).
size_t dispatch(tavro::shell::AppHandle& app, const char* command, const std::string& path) {
  auto answer = std::make_shared<tavro::testing::RecordedAnswer>();
  tavro::shell::Request request{
      command, {{"path", path}}, "main", tavro::testing::recording_responder(answer)};
  tavro::app::dispatch_command(app, request);
  if (!answer->answer.ok) std::fprintf(stderr, "%s: %s\n", command, answer->answer.error.c_str());
  return answer->answer.value_text.empty() ? answer->answer.value.get<size_t>()
                                           : answer->answer.value_text.size();
}

void compare(tavro::shell::AppHandle& app, const char* title, const std::string& root) {
  std::vector<double> tree, count, baseline;
  size_t bytes = 0;
  size_t notes = 0;
  for (int round = 0; round < kRounds + 1; ++round) {
    const double f = millis([&] { find(root); });
    const double t = millis([&] { bytes = dispatch(app, "read_dir_tree", root); });
    const double c = millis([&] { notes = dispatch(app, "count_markdown", root); });
    if (round == 0) continue;  // the first round warms the caches
    baseline.push_back(f);
    tree.push_back(t);
    count.push_back(c);
  }
  const Stats b = stats(baseline), t = stats(tree), c = stats(count);
  std::printf("%s (%llu notes, answer %zu bytes), %d rounds, ms median [min, max]\n", title,
              static_cast<unsigned long long>(notes), bytes, kRounds);
  std::printf("  find            %8.1f [%.1f, %.1f]\n", b.median, b.min, b.max);
  std::printf("  read_dir_tree   %8.1f [%.1f, %.1f]  ratio %.2f\n", t.median, t.min, t.max,
              t.median / b.median);
  std::printf("  count_markdown  %8.1f [%.1f, %.1f]  ratio %.2f\n", c.median, c.min, c.max,
              c.median / b.median);
  report_row("ratio", std::string("read_dir_tree, ") + title + ", against find",
             t.median / b.median, "1.5");
  report_row("ratio", std::string("count_markdown, ") + title + ", against find",
             c.median / b.median, "1.5");
}

}  // namespace

int main() {
  tavro::testing::FakeApp app;
  tavro::testing::TempDir dir;
  make_flat(dir / "flat");
  make_nested(dir / "nested");
  compare(app, "a flat folder of 100,000 notes", (dir / "flat").string());
  compare(app, "1,000 folders x 100 files, node_modules and .git inside",
          (dir / "nested").string());
  return 0;
}
