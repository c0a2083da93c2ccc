// read_file and save_file of a 20 MB Markdown note through the dispatcher,
// against `cat` and `cp` of the same file, in one run; prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "app/command_table.h"
#include "app/wiring.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using tavro::Json;

struct Fixture {
  tavro::testing::TempDir dir;
  std::string note = (dir / "big.md").string();
  std::string copy = (dir / "copy.md").string();
  std::string text;
  Fixture() {
    std::string line = "- a line of a long note, with *emphasis* and a [link](https://x.org)\n";
    while (text.size() < 20u * 1024u * 1024u) text += line;
    std::ofstream(note, std::ios::binary) << text;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

tavro::testing::FakeApp& app() {
  static tavro::testing::FakeApp a;
  static bool managed = (tavro::app::manage_records(a.records()), true);
  (void)managed;
  return a;
}

void dispatch(const std::string& command, Json args) {
  auto answer = std::make_shared<tavro::testing::RecordedAnswer>();
  tavro::shell::Request request{command, std::move(args), "main",
                                tavro::testing::recording_responder(answer)};
  tavro::app::dispatch_command(app(), request);
  if (!answer->answer.ok)
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer->answer.error.c_str());
  benchmark::DoNotOptimize(answer->answer.value);
}

void run(const char* const* argv, const char* out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_TRUNC, 0644);
  pid_t pid = 0;
  posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
}

void BM_ReadFile(benchmark::State& state) {
  for (auto _ : state) dispatch("read_file", {{"path", fixture().note}});
}
void BM_Cat(benchmark::State& state) {
  const char* argv[] = {"cat", fixture().note.c_str(), nullptr};
  for (auto _ : state) run(argv, "/dev/null");
}
void BM_SaveFile(benchmark::State& state) {
  // Two texts in turn, so that every save really writes.
  const std::string a = fixture().text;
  const std::string b = "# changed\n" + fixture().text;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();  // building the request is the page's part, not the save's
    Json args = {{"path", fixture().copy}, {"text", flip ? a : b}, {"eol", "\n"}};
    state.ResumeTiming();
    dispatch("save_file", std::move(args));
    flip = !flip;
  }
}
void BM_Cp(benchmark::State& state) {
  const char* argv[] = {"cp", fixture().note.c_str(), fixture().copy.c_str(), nullptr};
  for (auto _ : state) run(argv, nullptr);
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();  // the 20 MB note is written before anything is timed
  app();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  if (t.count("BM_ReadFile") && t.count("BM_Cat"))
    std::printf("read_file / cat: %.2f\n", t["BM_ReadFile"] / t["BM_Cat"]);
  if (t.count("BM_SaveFile") && t.count("BM_Cp"))
    std::printf("save_file / cp: %.2f\n", t["BM_SaveFile"] / t["BM_Cp"]);
  return 0;
}
