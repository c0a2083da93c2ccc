// read_file of a 16 MB Markdown note and save_file of a 20 MB one through
// the dispatcher, against baselines that do the same work: `cat` of the
// note; the durable steps of a save done directly (a new file in the note's
// folder written, flushed, renamed over the note, the folder flushed); and
// `dd conv=fsync` writing a copy that is flushed to disk. Tavro and its
// baselines take turns, round after round, always in that order, so that
// each always follows the same work.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/command_table.h"
#include "app/wiring.h"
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

// One baseline of a comparison: its name in the rows, its work, and the
// most the ratio of Tavro's median to its own may be ("-": shown).
struct Baseline {
  std::string name;
  std::function<void()> work;
  std::string goal;
};

// Runs Tavro's work and then each baseline's, round after round, `prepare`
// before every round, and adds one row for each baseline.
void compare(
    const std::string& title, const std::string& name, const std::string& note,
    const std::function<void()>& tavro, const std::vector<Baseline>& baselines,
    const std::function<void()>& prepare = [] {}) {
  prepare();
  tavro();  // a warm-up of each
  for (const auto& baseline : baselines) baseline.work();
  std::vector<double> t;
  std::vector<std::vector<double>> b(baselines.size());
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    t.push_back(millis(tavro));
    for (size_t i = 0; i < baselines.size(); ++i) b[i].push_back(millis(baselines[i].work));
  }
  const Stats ts = stats(t);
  std::printf("%s, %d rounds, median [min, max]\n  %-30s %s\n", title.c_str(), kRounds,
              name.c_str(), show(ts).c_str());
  for (size_t i = 0; i < baselines.size(); ++i) {
    const Stats bs = stats(b[i]);
    std::printf("  %-30s %s\n  ratio of medians %.2f\n", baselines[i].name.c_str(),
                show(bs).c_str(), ts.median / bs.median);
    report_row("ratio", name + ", " + note + ", against " + baselines[i].name,
               ts.median / bs.median, baselines[i].goal);
  }
}

// The durable steps of a save, done directly: the bytes go to a new file in
// the note's folder, which is flushed and renamed over the note, and the
// folder is flushed so that the rename lasts.
void save_durably(const std::string& folder, const std::string& note, std::string_view bytes) {
  const std::string temporary = folder + "/.baseline.tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::perror("baseline open");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::perror("baseline write");
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) std::perror("baseline fsync");
  ::close(fd);
  if (::rename(temporary.c_str(), note.c_str()) != 0) std::perror("baseline rename");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) ::fsync(dir);
  if (dir >= 0) ::close(dir);
}

}  // namespace

int main() {
  tavro::testing::TempDir dir;
  const std::string note = (dir / "big.md").string();
  const std::string saved = (dir / "saved.md").string();
  const std::string copy = (dir / "copy.md").string();
  const std::string baseline_note = (dir / "baseline.md").string();
  std::string text;
  const std::string line = "- a line of a long note, with *emphasis* and a [link](https://x.org)\n";
  // A big note, half the largest read_file opens. Its buffer comes from the
  // heap that the rounds before freed; one of 32 MiB or more always comes
  // fresh from the system (malloc's limit for reusing freed room), which
  // makes a read of the largest note about twice the time of `cat`.
  while (text.size() + line.size() <= 16 * 1024 * 1024) text += line;
  std::ofstream(note, std::ios::binary) << text;
  // A save writes whatever text it is given, of any size.
  std::string big;
  while (big.size() + line.size() <= 20 * 1024 * 1024) big += line;
  tavro::testing::FakeApp app;
  tavro::app::manage_all_shared_state(app.registry());

  compare("read_file of a 16 MB note against cat", "read_file", "16 MB note",
          [&] {
            dispatch(app, "read_file", {{"path", note}});
          },
          {{"cat",
            [&] {
              run({"cat", note}, "/dev/null");
            },
            "2"}});

  // Two texts in turn, so that every save really writes. Building the
  // request is the page's part, not the save's, so it is made beforehand;
  // the direct save gets its bytes the same way, in memory as freshly
  // written as the request's, and frees them at the end as the request is
  // freed once answered.
  const std::string changed = "# changed\n" + big;
  const std::string source = (dir / "source.md").string();
  std::ofstream(source, std::ios::binary) << big;
  bool flip = false;
  Json args;
  std::string direct;
  compare(
      "save_file of a 20 MB note against the durable steps of a save and dd conv=fsync of the "
      "same bytes",
      "save_file", "20 MB note", [&] { dispatch(app, "save_file", std::move(args)); },
      {{"a temporary file written, flushed, renamed over the note, folder flushed",
        [&] {
          const std::string bytes = std::move(direct);
          save_durably(dir.path().string(), baseline_note, bytes);
        },
        "1.2"},
       {"dd conv=fsync",
        [&] {
          run({"dd", "if=" + source, "of=" + copy, "bs=1M", "conv=fsync"}, nullptr);
        },
        "-"}},
      [&] {
        flip = !flip;
        const std::string& next = flip ? big : changed;
        args = {{"path", saved}, {"text", next}, {"eol", "\n"}};
        direct = next;
      });
  return 0;
}
