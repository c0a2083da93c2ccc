// Kills saves at random instants and counts what the kills did to the files.
//
// For each kind of file (a 5 MB note, a 5 MB note with a second hard link,
// "settings.json") a child process saves a new content through the program's
// own save and is killed with SIGKILL at a random instant between its start
// and a little past the time a whole save takes. Then the file, read as the
// program reads a note (which first finishes an overwrite in place that the
// kill cut short), must come back whole: its old or its new bytes; anything
// else counts as torn. After each kill the next save runs to its end; at the
// end nothing may be left beside the file but the file itself.
//
// Usage: crash_saves [tries per kind] [folder]. Exits 1 when a file was torn,
// when anything was left behind, or when a save failed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/documents.h"
#include "platform/file_io.h"
#include "report.h"
#include "settings/writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string note_text(size_t bytes, char mark) {
  std::string text;
  text.reserve(bytes + 80);
  for (size_t line = 0; text.size() < bytes; ++line)
    text += "- [" + std::string(1, mark) + "] line " + std::to_string(line) +
            " of a note that is saved while it is killed\n";
  text.resize(bytes);
  return text;
}

struct Kind {
  std::string label;
  std::string file;                // the file saved
  std::vector<std::string> names;  // every name that belongs in the folder
  std::string contents[2];         // saved in turn
  std::function<bool(const std::string& path, const std::string& bytes)> save;
};

bool save_note(const std::string& path, const std::string& text) {
  return tavro::documents::save_file(path, text, "\n").has_value();
}

bool save_settings_file(const std::string& path, const std::string& text) {
  return tavro::platform::write_file(path, text).has_value();
}

// Runs one save in a child process; kills it after `delay` unless it ended
// before. True when the kill came before the save ended.
bool save_in_child(const Kind& kind, const fs::path& file, const std::string& bytes,
                   std::chrono::microseconds delay) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(kind.save(file.string(), bytes) ? 0 : 3);
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

// How long a whole save takes, child process included (median of three).
std::chrono::microseconds time_of_one_save(const Kind& kind, const fs::path& file, int& turn) {
  std::vector<long> samples;
  for (int i = 0; i < 3; ++i) {
    const auto begin = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(kind.save(file.string(), kind.contents[turn ^ 1]) ? 0 : 3);
    int status = 0;
    ::waitpid(pid, &status, 0);
    turn ^= 1;
    samples.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count());
  }
  std::sort(samples.begin(), samples.end());
  return std::chrono::microseconds(samples[1]);
}

struct Tally {
  int tries = 0, killed = 0, kept_old = 0, took_new = 0, finished_by_read = 0, torn = 0;
  int kills_leaving_files = 0, left_behind = 0, failed_saves = 0;
};

Tally run(const Kind& kind, const fs::path& root, int tries, std::mt19937_64& random) {
  const fs::path dir = root / kind.label;
  fs::create_directories(dir);
  const fs::path file = dir / kind.file;
  int turn = 0;
  std::ofstream(file, std::ios::binary) << kind.contents[turn];
  for (const auto& name : kind.names)
    if (name != kind.file) fs::create_hard_link(file, dir / name);

  const auto whole = time_of_one_save(kind, file, turn);
  std::uniform_int_distribution<long> instant(0, whole.count() * 12 / 10);
  Tally tally;
  for (int i = 0; i < tries; ++i) {
    const std::string& old_bytes = kind.contents[turn];
    const std::string& new_bytes = kind.contents[turn ^ 1];
    ++tally.tries;
    if (save_in_child(kind, file, new_bytes, std::chrono::microseconds(instant(random))))
      ++tally.killed;

    const auto names = entries(dir);
    std::vector<std::string> extra;
    std::set_difference(names.begin(), names.end(), kind.names.begin(), kind.names.end(),
                        std::back_inserter(extra));
    if (!extra.empty()) ++tally.kills_leaving_files;
    const auto read = tavro::documents::read_file(file.string());
    if (read && read->recovered) ++tally.finished_by_read;
    if (read && read->text == old_bytes) {
      ++tally.kept_old;
    } else if (read && read->text == new_bytes) {
      ++tally.took_new;
    } else {
      ++tally.torn;
    }

    // The next save, as the user would make it, runs to its end.
    if (!kind.save(file.string(), new_bytes)) ++tally.failed_saves;
    if (bytes_of(file) != new_bytes) ++tally.failed_saves;
    turn ^= 1;
  }
  tally.left_behind = static_cast<int>(entries(dir).size() - kind.names.size());
  std::printf(
      "%-22s tries %d (killed mid-save %d; whole save %.1f ms): read back old %d, new %d "
      "(of which the read finished a cut overwrite %d), torn %d; kills that left a file beside "
      "%d, files left behind (after the next saves) %d, failed saves %d\n",
      kind.label.c_str(), tally.tries, tally.killed, whole.count() / 1000.0, tally.kept_old,
      tally.took_new, tally.finished_by_read, tally.torn, tally.kills_leaving_files,
      tally.left_behind, tally.failed_saves);
  std::fflush(stdout);
  return tally;
}

}  // namespace

int main(int argc, char** argv) {
  const int tries = argc > 1 ? std::atoi(argv[1]) : 200;
  std::string pattern =
      (argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path()) / "tavro-crash-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path root = pattern;
  std::mt19937_64 random{std::random_device{}()};

  tavro::settings::Settings light, dark;
  light.theme = tavro::settings::ThemeMode::Light;
  dark.theme = tavro::settings::ThemeMode::Dark;
  dark.zoom = 1.25;
  const std::string note_a = note_text(5'000'000, 'a');
  const std::string note_b = note_text(5'001'234, 'b');
  const Kind kinds[] = {
      {"5 MB note", "note.md", {"note.md"}, {note_a, note_b}, save_note},
      {"5 MB hard-linked note",
       "note.md",
       {"note.md", "same-note.md"},
       {note_a, note_b},
       save_note},
      {"settings.json",
       "settings.json",
       {"settings.json"},
       {tavro::settings::pretty_form(light), tavro::settings::pretty_form(dark)},
       save_settings_file},
  };
  Tally total;
  for (const auto& kind : kinds) {
    const Tally t = run(kind, root, tries, random);
    total.tries += t.tries;
    total.torn += t.torn;
    total.left_behind += t.left_behind;
    total.failed_saves += t.failed_saves;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("all: tries %d, torn %d, left behind %d\n", total.tries, total.torn,
              total.left_behind);
  const std::string kills = "saves killed at random (" + std::to_string(total.tries) + " tries): ";
  tavro::bench::report_row("count", kills + "torn files", total.torn, "0");
  tavro::bench::report_row("count", kills + "files left behind", total.left_behind, "0");
  return total.torn == 0 && total.left_behind == 0 && total.failed_saves == 0 ? 0 : 1;
}
