// Creating, renaming and revealing items, on real temporary folders.
#include "documents/file_ops.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "documents/names.h"
#include "platform/file_manager.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace tavro::documents {
namespace {

namespace fs = std::filesystem;
using tavro::testing::TempDir;

using tavro::testing::bytes_of;
using tavro::testing::put;

// Success becomes an empty string, so one table can hold successes and failures side by side.
std::string error_of(const std::expected<void, std::string>& result) {
  return result ? "" : result.error();
}

TEST(CreateFile, MakesAnEmptyFileOrAnswersWhy) {
  TempDir dir;
  put(dir / "a.md", "keep");
  fs::create_directory(dir / "sub");
  // The link's target doesn't exist, yet the link itself occupies the name and must block
  // creation.
  fs::create_symlink("nowhere", dir / "dangling");
  const std::string d = dir.path().string();
  // The NUL case gives its length, 10, because the literal would otherwise end after "/bad". For
  // "/.." the name falls back to the whole path, hence the message about slashes.
  const std::pair<std::string, std::string> cases[] = {
      {d + "/new.md", ""},
      {d + "/a.md", "a.md already exists"},
      {d + "/sub", "sub already exists"},
      {d + "/dangling", "dangling already exists"},
      {d + "/missing/b.md", "No such file or directory (os error 2)"},
      {d + "/a.md/b.md", "Not a directory (os error 20)"},
      {d + "/..", "Name can't contain slashes"},
      {"", "Name can't be empty"},
      {".", "Name can't be empty"},
      {"/", "Name can't contain slashes"},
      {d + std::string("/bad\0/c.md", 10), "Invalid argument (os error 22)"},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(error_of(create_file(path)), error);
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "new.md"));
  EXPECT_EQ(fs::file_size(dir / "new.md"), 0u);
  // The refused creation must not have truncated the existing file.
  EXPECT_EQ(bytes_of(dir / "a.md"), "keep");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // Had the path been cut at its NUL, a file called "bad" would be here.
  EXPECT_FALSE(fs::exists(dir / "bad"));
}

// The existing y is a file, which shows that an item of another kind blocks a new folder too.
TEST(CreateDir, MakesOneFolderOrAnswersWhy) {
  TempDir dir;
  fs::create_directory(dir / "x");
  put(dir / "x" / "y", "");
  const std::string d = dir.path().string();
  const std::pair<std::string, std::string> cases[] = {
      {d + "/new", ""},
      {d + "/x/y", "y already exists"},
      {d + "/missing/y", "No such file or directory (os error 2)"},
      {d + "/new/..", "Name can't contain slashes"},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(error_of(create_dir(path)), error);
  }
  EXPECT_TRUE(fs::is_directory(dir / "new"));
  // Only the last level is made; a missing parent is an error and isn't filled in.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Each test gets a fresh folder with two files, a subfolder holding a file, a working link and a
// dangling one. The distinct contents A, B and C show which file ended up where.
class RenamePath : public ::testing::Test {
 protected:
  void SetUp() override {
    put(dir / "a.md", "A");
    put(dir / "b.md", "B");
    fs::create_directory(dir / "sub");
    put(dir / "sub" / "c.md", "C");
    fs::create_symlink("a.md", dir / "link.md");
    fs::create_symlink("nowhere", dir / "dangling");
  }
  std::string p(const std::string& name) const { return (dir / name).string(); }
  TempDir dir;
};

// The cases share one tree. Since none of them may change it, their order doesn't matter and one
// set of checks at the end covers them all.
TEST_F(RenamePath, RefusalsChangeNothing) {
  const std::string d = dir.path().string();
  struct Case {
    std::string from, to, error;
  };
  // The first two succeed because their components are equal. The move of sub into itself is
  // refused by comparing components, so the folder "deeper" needn't exist. The missing source
  // passes the checks, and the rename itself reports it.
  const Case cases[] = {
      {p("a.md"), p("a.md"), ""},
      {p("a.md"), p("a.md") + "/", ""},
      {p("sub"), p("sub/deeper/sub"), "Can't move a folder into itself"},
      {p("a.md"), p("b.md"), "b.md already exists"},
      {p("a.md"), p("sub"), "sub already exists"},
      {p("a.md"), p("dangling"), "dangling already exists"},
      // A link renamed onto the file it points to must not replace that file.
      {p("link.md"), p("a.md"), "a.md already exists"},
      {p("a.md"), p("link.md"), "link.md already exists"},
      {p("missing.md"), p("other.md"), "No such file or directory (os error 2)"},
      {p("a.md"), d + "/..", "Name can't contain slashes"},
      {p("a.md"), "", "Name can't be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    EXPECT_EQ(error_of(rename_path(c.from, c.to)), c.error);
  }
  EXPECT_EQ(bytes_of(dir / "a.md"), "A");
  EXPECT_EQ(bytes_of(dir / "b.md"), "B");
  EXPECT_EQ(bytes_of(dir / "sub" / "c.md"), "C");
  // is_symlink looks at the link itself; a check that follows links couldn't tell it from a copy
  // of a.md.
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_FALSE(fs::exists(dir / "other.md"));
}

// The steps build on each other: the later ones use the folder that the first one renamed.
TEST_F(RenamePath, RenamesAndMoves) {
  // "subway" starts with the letters of "sub" but is another component, so this isn't a move of
  // the folder into itself.
  EXPECT_EQ(error_of(rename_path(p("sub"), p("subway"))), "");
  EXPECT_EQ(bytes_of(dir / "subway" / "c.md"), "C");
  EXPECT_EQ(error_of(rename_path(p("a.md"), p("subway/a.md"))), "");
  EXPECT_EQ(bytes_of(dir / "subway" / "a.md"), "A");
  EXPECT_FALSE(fs::exists(dir / "a.md"));
  // The same item under another spelling: renamed onto itself, kept.
  EXPECT_EQ(error_of(rename_path(p("b.md"), p("subway/../b.md"))), "");
  EXPECT_EQ(bytes_of(dir / "b.md"), "B");
}

// All three entries share one inode, so comparing inodes alone would take them for the same item.
TEST_F(RenamePath, AnotherHardLinkOfTheSameFileIsAnExistingTarget) {
  fs::create_directory(dir / "other");
  fs::create_hard_link(dir / "a.md", dir / "hard.md");
  fs::create_hard_link(dir / "a.md", dir / "other" / "a.md");
  // hard.md differs by name within one folder, and other/a.md has the same name in another folder,
  // so both halves of the comparison in same_entry are needed.
  const std::pair<std::string, std::string> cases[] = {
      {p("a.md"), p("hard.md")},
      {p("hard.md"), p("a.md")},
      {p("a.md"), p("other/a.md")},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(from + " -> " + to);
    // The message matters: a plain rename between two links of one file reports success and leaves
    // both in place.
    EXPECT_EQ(error_of(rename_path(from, to)), name_of_path(to) + " already exists");
  }
  EXPECT_EQ(fs::hard_link_count(dir / "a.md"), 3u);
  EXPECT_TRUE(fs::exists(dir / "hard.md"));
  EXPECT_TRUE(fs::exists(dir / "other" / "a.md"));
  // One of several links, reached under another spelling of its own path,
  // is still renamed onto itself.
  EXPECT_EQ(error_of(rename_path(p("hard.md"), p("other/../hard.md"))), "");
  EXPECT_EQ(fs::hard_link_count(dir / "a.md"), 3u);
}

TEST_F(RenamePath, ItemAppearingAfterTheCheckIsKept) {
  // The callback runs when the check has already found new.md free, so the refusal must come from
  // the rename itself.
  const auto made = rename_path(p("a.md"), p("new.md"), [&] { put(dir / "new.md", "theirs"); });
  EXPECT_EQ(error_of(made), "new.md already exists");
  EXPECT_EQ(bytes_of(dir / "new.md"), "theirs");
  EXPECT_EQ(bytes_of(dir / "a.md"), "A");
}

// A launcher that records its calls and starts nothing. Setting service to false makes showing
// fail and drives the fallback; a start_error makes that fail too. The callbacks point back at
// this object, so it must outlive the launcher it hands out.
struct RecordingLauncher {
  bool service = true;
  std::string start_error;
  std::vector<std::vector<std::string>> shown, started;

  platform::Launcher launcher() {
    return {
        .show_items =
            [this](const std::vector<std::string>& uris, std::function<void(bool)> done) {
              if (service) shown.push_back(uris);
              // Answers before show_items returns, which the reveal helper below relies on.
              done(service);
            },
        .start = [this](const std::vector<std::string>& argv) -> std::expected<void, std::string> {
          started.push_back(argv);
          if (!start_error.empty()) return std::unexpected(start_error);
          return {};
        },
    };
  }
};

// The answer of a reveal whose launcher answers at once.
std::expected<void, std::string> reveal(std::string_view path, const platform::Launcher& launcher) {
  // The outer optional tells "no answer yet" from an answer that is an error.
  std::optional<std::expected<void, std::string>> answer;
  // Capturing the local by reference works only because the answer arrives before this function
  // ends.
  reveal_in_file_manager(path, launcher, [&](auto done) { answer = std::move(done); });
  EXPECT_TRUE(answer.has_value());
  return answer.value_or(std::unexpected("no answer"));
}

TEST(Reveal, NamesTravelAsEncodedUris) {
  struct Case {
    std::string name;
    std::string encoded;
  };
  // These names hold characters that mean something to a shell or a URI, and one byte that isn't
  // valid UTF-8. That byte must travel as %FF; a replacement character would name another file.
  const Case cases[] = {
      {"a b.md", "a%20b.md"},
      {"it's \"q\".md", "it%27s%20%22q%22.md"},
      {"$(x).md", "%24%28x%29.md"},
      {"-rf.md", "-rf.md"},
      {"bad\xFF;`rm`", "bad%FF%3B%60rm%60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLauncher rec;
    ASSERT_TRUE(reveal("/n/" + c.name, rec.launcher()).has_value());
    EXPECT_EQ(rec.shown, (std::vector<std::vector<std::string>>{{"file:///n/" + c.encoded}}));
    EXPECT_TRUE(rec.started.empty());

    // Without a file-manager service, the folder holding the item is opened.
    RecordingLauncher fallback;
    fallback.service = false;
    // The odd name is now the parent folder, so it has to be encoded on the fallback road as well.
    ASSERT_TRUE(reveal("/n/" + c.name + "/note.md", fallback.launcher()));
    EXPECT_EQ(fallback.started,
              (std::vector<std::vector<std::string>>{{"xdg-open", "file:///n/" + c.encoded}}));
  }
}

TEST(Reveal, RelativePathsAreTakenFromTheWorkingFolder) {
  TempDir dir;  // a name of plain letters, digits and '-'
  const auto previous = fs::current_path();
  // The working folder belongs to the whole process, so it is put back before the ASSERT lines,
  // which leave the test early on failure.
  fs::current_path(dir.path());
  RecordingLauncher rec;
  const auto shown = reveal("notes/a.md", rec.launcher());
  fs::current_path(previous);
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(rec.shown.size(), 1u);
  EXPECT_EQ(rec.shown[0][0], "file://" + dir.path().string() + "/notes/a.md");
}

// Both roads fail here, and the start error must reach the caller unchanged.
TEST(Reveal, AnswersWhenNothingCanBeStarted) {
  RecordingLauncher rec;
  rec.service = false;
  rec.start_error = "No such file or directory (os error 2)";
  const auto shown = reveal("/n/a.md", rec.launcher());
  EXPECT_EQ(error_of(shown), "No such file or directory (os error 2)");
  EXPECT_EQ(rec.started, (std::vector<std::vector<std::string>>{{"xdg-open", "file:///n"}}));
}

TEST(Reveal, HungSessionBusNeitherBlocksNorStopsTheFallback) {
  TempDir dir;
  const auto bus_path = (dir / "bus").string();
  // The bus address set inside is an environment variable of the child, so other tests don't see
  // it.
  const auto child = testing::in_child([&](int out) {
    // A session bus that takes the connection and never says a word.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero filling and copying one byte less than the size keep the socket path terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, bus_path.c_str(), sizeof address.sun_path - 1);
    // Nothing ever calls accept: a client can connect as soon as the socket listens, and then
    // waits for a reply that doesn't come.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0)
      return testing::say(out, "no socket");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus_path).c_str(), 1);

    std::vector<std::vector<std::string>> started;
    // Showing goes over the real D-Bus code, while start only records, so no file manager opens.
    const platform::Launcher launcher{
        .show_items = platform::show_items_over_dbus,
        .start = [&](const std::vector<std::string>& argv) -> std::expected<void, std::string> {
          started.push_back(argv);
          return {};
        }};
    // The callback writes here after reveal_in_file_manager has returned, so this must live until
    // the loop below ends.
    std::optional<std::expected<void, std::string>> answer;
    reveal_in_file_manager("/n/a.md", launcher, [&](auto done) { answer = std::move(done); });
    testing::say(out, answer ? "answered before returning" : "returned unanswered");
    // The main loop runs on; the fallback comes from it.
    while (!answer) g_main_context_iteration(nullptr, TRUE);
    testing::say(out, *answer ? "answered" : answer->error());
    for (const auto& argv : started) testing::say(out, argv.at(0) + " " + argv.at(1));
  });
  EXPECT_EQ(child.status, 0);
  // The order of the lines is the proof: the call returned first, and the fallback's answer came
  // later from the main loop.
  EXPECT_EQ(child.lines, "returned unanswered\nanswered\nxdg-open file:///n\n");
}

}  // namespace
}  // namespace tavro::documents
