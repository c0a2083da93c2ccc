// read_file and save_file of a 16 MB Markdown note through the dispatcher,
// against baselines that do the same work: `cat` of the note, and
// `dd conv=fsync` writing a copy that is flushed to disk, as the save
// flushes its note. Tavro and its baseline take turns, round after round,
// always in that order, so that each always follows the same work.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/command_table.h"
#include "app/wiring.h"
#include "documents/documents.h"
#include "report.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using tavro::Json;
using namespace tavro::bench;

constexpr int kRounds = 41;

void dispatch(tavro::testing::FakeApp& app, const std::string& command, Json args) {
  auto answer = std::make_shared<tavro::testing::RecordedAnswer>();
  tavro::shell::Request request{command, std::move(args), "main",
                                tavro::testing::recording_responder(answer)};
  tavro::app::dispatch_command(app, request);
  app.wait_for_tasks();  // read_file answers from a task
  if (!answer->answer.ok)
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer->answer.error.c_str());
}

void run(const std::vector<std::string>& args, const char* out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
}

void compare(
    const char* title, const char* name, const char* baseline_name,
    const std::function<void()>& tavro, const std::function<void()>& baseline,
    const std::function<void()>& prepare = [] {}) {
  prepare();
  tavro();
  baseline();  // a warm-up of each
  std::vector<double> t, b;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    t.push_back(millis(tavro));
    b.push_back(millis(baseline));
  }
  const Stats ts = stats(t), bs = stats(b);
  std::printf("%s, %d rounds, median [min, max]\n  %-14s %s\n  %-14s %s\n  ratio of medians %.2f\n",
              title, kRounds, name, show(ts).c_str(), baseline_name, show(bs).c_str(),
              ts.median / bs.median);
  report_row("ratio", std::string(name) + ", 16 MB note, against " + baseline_name,
             ts.median / bs.median, "2");
}

}  // namespace

int main() {
  tavro::testing::TempDir dir;
  const std::string note = (dir / "big.md").string();
  const std::string saved = (dir / "saved.md").string();
  const std::string copy = (dir / "copy.md").string();
  std::string text;
  const std::string line = "- a line of a long note, with *emphasis* and a [link](https://x.org)\n";
  // The largest note read_file opens.
  while (text.size() + line.size() <= tavro::documents::kMaxNoteBytes) text += line;
  std::ofstream(note, std::ios::binary) << text;
  tavro::testing::FakeApp app;
  tavro::app::manage_all_shared_state(app.registry());

  compare(
      "read_file of a 16 MB note against cat", "read_file", "cat",
      [&] {
        dispatch(app, "read_file", {{"path", note}});
      },
      [&] {
        run({"cat", note}, "/dev/null");
      });

  // Two texts in turn, so that every save really writes. Building the
  // request is the page's part, not the save's, so it is made beforehand.
  const std::string changed = "# changed\n" + text;
  bool flip = false;
  Json args;
  compare(
      "save_file of a 16 MB note against dd conv=fsync of the same bytes", "save_file",
      "dd conv=fsync", [&] { dispatch(app, "save_file", std::move(args)); },
      [&] {
        run({"dd", "if=" + note, "of=" + copy, "bs=1M", "conv=fsync"}, nullptr);
      },
      [&] {
        args = {{"path", saved}, {"text", flip ? text : changed}, {"eol", "\n"}};
        flip = !flip;
      });
  return 0;
}
