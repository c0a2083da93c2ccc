// The command-line filter, the window labels and the setup step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>

#include "documents/names.h"
#include "host/command_line.h"
#include "host/setup.h"
#include "host/shared_state.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

std::vector<std::string> all_paths(host::PathSource source) {
  std::vector<std::string> out;
  while (auto p = host::next_path_argument(source)) out.push_back(*p);
  return out;
}

TEST(CommandLine, OptionsAreReadOnce) {
  struct Case {
    std::vector<std::string> arguments;
    bool automation;
    std::string dialog_script;
  };
  const Case cases[] = {
      {{"tavro", "a.md"}, false, ""},
      {{"tavro", "--automation"}, true, ""},
      {{"--automation"}, false, ""},                 // the program's own name is no option
      {{"tavro", "--dialog-script=/s"}, false, ""},  // only when driven for automation
      {{"tavro", "--dialog-script=/s", "--automation"}, true, "/s"},
      {{"tavro", "--automation", "--dialog-script="}, true, ""},
      {{"tavro", "--automation", "--dialog-script=/a", "--dialog-script=/b"}, true, "/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const auto line = host::parse_command_line(c.arguments);
    EXPECT_EQ(line.automation, c.automation);
    EXPECT_EQ(line.dialog_script, c.dialog_script);
    EXPECT_EQ(line.arguments, c.arguments);
  }
}

TEST(CommandLine, FiltersArguments) {
  testing::TempDir dir;
  std::ofstream(dir / "notes.md") << "x";
  std::filesystem::create_directory(dir / "folder");
  const std::string d = dir.path().string();

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"tavro"}, {}},
      {{"tavro", "-x", "notes.md"}, {d + "/notes.md"}},
      {{"tavro", "--automation", "-", "folder"}, {d + "/folder"}},
      {{"tavro", "./notes.md", "folder/../notes.md"},
       {d + "/./notes.md", d + "/folder/../notes.md"}},
      {{"tavro", d + "/notes.md", "missing.md", "/no/such/file"}, {d + "/notes.md"}},
      {{"tavro", "", "notes.md"}, {d + "/notes.md"}},
      {{"tavro", std::string("bad\xff\xfename"), "notes.md"}, {d + "/notes.md"}},
      {{"notes.md"}, {}},  // the program name itself is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(all_paths(host::path_source(c.args, dir.path())), c.expected);
  }
}

// A hand-over as large as the socket takes (1.4 million arguments) is read
// in one pass: every argument is looked at once, where it lies, and the
// paths among them come out in order.
TEST(CommandLine, AMillionArgumentsAreEachLookedAtOnce) {
  testing::TempDir dir;
  std::ofstream(dir / "a.md") << "a";
  std::ofstream(dir / "b.md") << "b";
  constexpr size_t kCount = 1'400'000;
  std::vector<std::string> args(kCount, "-o");
  args[0] = "tavro";
  args[kCount / 2] = "a.md";
  args[kCount - 1] = "b.md";
  auto source = host::path_source(args, dir.path());
  std::vector<size_t> looked_at;  // how far the source had read when each path came out
  while (auto p = host::next_path_argument(source)) looked_at.push_back(source.next);
  EXPECT_EQ(looked_at, (std::vector<size_t>{kCount / 2 + 1, kCount}));
  EXPECT_EQ(source.next, kCount);
  EXPECT_TRUE(source.args == args);  // nothing was taken out of or shifted in the arguments
}

TEST(CommandLine, WithoutWorkingDirectoryRelativeStaysRelative) {
  testing::TempDir dir;
  std::ofstream(dir / "n.md") << "x";
  auto source = host::path_source({"tavro", "n.md"}, std::filesystem::path());
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto paths = all_paths(std::move(source));
  std::filesystem::current_path(old);
  EXPECT_EQ(paths, std::vector<std::string>{"n.md"});
}

TEST(CommandLine, UiPathIsValidUtf8) {
  EXPECT_EQ(host::to_ui_path("/tmp/a\xffz"), "/tmp/a\xef\xbf\xbdz");
  EXPECT_EQ(host::to_ui_path("/tmp/\xc3\xa9t\xc3\xa9"), "/tmp/\xc3\xa9t\xc3\xa9");
}

// A badly named file shows one name everywhere: the path handed over on the
// command line and the name the commands show are repaired alike, one U+FFFD
// for each maximal ill-formed subsequence.
TEST(CommandLine, UiPathsAndCommandNamesRepairAlike) {
  struct Case {
    const char* bytes;
    const char* repaired;
  };
  const Case cases[] = {
      {"a\xE2\x82"
       "b",
       "a\uFFFD"
       "b"},                                   // a cut three-byte sequence: one
      {"\xF0\x9F\x98.md", "\uFFFD.md"},        // a cut four-byte sequence: one
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // an overlong form: one per byte
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate: one per byte
      {"x\xFFy\xFE", "x\uFFFDy\uFFFD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // valid: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repaired);
    EXPECT_EQ(host::to_ui_path(c.bytes), c.repaired);
    EXPECT_EQ(documents::name_of_path(std::string("/notes/") + c.bytes), c.repaired);
  }
}

TEST(WindowLabels, ConcurrentDrawsAreDistinct) {
  std::vector<std::string> labels(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { labels[i] = host::next_window_label(); });
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(labels.begin(), labels.end());
  EXPECT_EQ(distinct.size(), 16u);
  for (const auto& l : labels) EXPECT_TRUE(l.starts_with("win-")) << l;
}

TEST(Setup, CommandLinePathsWaitInOrder) {
  testing::TempDir dir;
  std::ofstream(dir / "a.md") << "a";
  std::ofstream(dir / "b.md") << "b";
  testing::FakeApp app;
  host::manage_shared_state(app.registry());
  app.add_window("main");
  host::setup_paths(app, host::path_source({"tavro", "b.md", "-v", "gone.md", "a.md"}, dir.path()));
  auto& pending = app.registry().get<host::OpenState>().pending_paths.value;
  EXPECT_EQ(pending, (std::vector<std::string>{(dir / "b.md").string(), (dir / "a.md").string()}));
}

}  // namespace
}  // namespace tavro
