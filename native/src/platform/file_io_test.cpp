// Whole-file writes under faults: a save killed half-way, a full file
// system, the side files a killed save leaves.
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/temp_dir.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using tavro::testing::bytes_of;
using tavro::testing::entries;
using tavro::testing::in_child;
using tavro::testing::put;
using tavro::testing::say;
using tavro::testing::TempDir;

// The file and, for "hard", a second hard link of it: a note saved in place.
struct Layout {
  const char* name;
  bool hard_link;
};
constexpr Layout kLayouts[] = {{"note.md", false}, {"settings.json", false}, {"note.md", true}};

std::vector<std::string> names_of(const Layout& layout) {
  std::vector<std::string> names{layout.name};
  if (layout.hard_link) names.push_back("other-link.md");
  std::sort(names.begin(), names.end());
  return names;
}

void make(const fs::path& dir, const Layout& layout, const std::string& bytes) {
  put(dir / layout.name, bytes);
  if (layout.hard_link) fs::create_hard_link(dir / layout.name, dir / "other-link.md");
}

TEST(WriteFile, SaveKilledHalfWayKeepsTheOldBytesAndLeavesNoFile) {
  for (const auto& layout : {kLayouts[0], kLayouts[1]}) {
    SCOPED_TRACE(layout.name);
    TempDir dir;
    const std::string old_bytes(1000, 'o');
    make(dir.path(), layout, old_bytes);
    // The kernel kills the process with SIGXFSZ as the write crosses 4 KiB:
    // a crash at a known instant, half-way through the new content.
    const auto child = in_child([&](int) {
      const rlimit no_core{0, 0}, small{4096, 4096};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::signal(SIGXFSZ, SIG_DFL);
      ::setrlimit(RLIMIT_FSIZE, &small);
      (void)write_file((dir / layout.name).string(), std::string(64 * 1024, 'n'));
    });
    EXPECT_EQ(child.status, 128 + SIGXFSZ);
    EXPECT_TRUE(bytes_of(dir / layout.name) == old_bytes) << "the old bytes changed";
    EXPECT_EQ(entries(dir.path()), names_of(layout));
  }
}

TEST(WriteFile, NextSaveRemovesTheSideFilesOfKilledSaves) {
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE(std::string(layout.name) + (layout.hard_link ? " in place" : ""));
    TempDir dir;
    make(dir.path(), layout, "old");
    const std::string ours = std::string(".") + layout.name;
    put(dir / (ours + ".0123456789abcdef~"), "half a note");
    put(dir / (ours + ".00000000deadbeef~"), "the whole new note");
    // One held by a save still under way in this process: kept.
    put(dir / (ours + ".fedcba9876543210~"), "in flight");
    const int held = ::open((dir / (ours + ".fedcba9876543210~")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Names that are not this program's side files of this file: kept.
    const std::vector<std::string> others = {ours + ".0123456789ABCDEF~", ours + ".0123~",
                                             ours + ".0123456789abcdef", ".other.0123456789abcdef~",
                                             std::string(layout.name) + "~"};
    for (const auto& name : others) put(dir / name, "theirs");

    ASSERT_TRUE(write_file((dir / layout.name).string(), "new").has_value());
    EXPECT_EQ(bytes_of(dir / layout.name), "new");
    std::vector<std::string> expected = names_of(layout);
    expected.insert(expected.end(), others.begin(), others.end());
    expected.push_back(ours + ".fedcba9876543210~");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir.path()), expected);
    ::close(held);
  }
}

TEST(WriteFile, InPlaceSaveOfLongerAndShorterTextLeavesExactBytesAndNoSideFile) {
  const Layout layout = kLayouts[2];
  TempDir dir;
  make(dir.path(), layout, std::string(5000, 'o'));
  for (const std::string& text : {std::string(9000, 'l'), std::string("short"), std::string()}) {
    SCOPED_TRACE(text.size());
    ASSERT_TRUE(write_file((dir / layout.name).string(), text).has_value());
    EXPECT_TRUE(bytes_of(dir / layout.name) == text);
    EXPECT_TRUE(bytes_of(dir / "other-link.md") == text);
    EXPECT_EQ(entries(dir.path()), names_of(layout));
  }
}

// Mounts a small tmpfs on `at` for the rest of this (child) process, in a
// mount namespace of its own. False, with the reason said, when not allowed.
bool mount_small_tmpfs(const fs::path& at, int out) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    say(out, std::string("cannot make a mount namespace: ") + std::strerror(errno));
    return false;
  }
  if (uid != 0) {
    // An ordinary user maps itself to root of the new user namespace.
    put("/proc/self/setgroups", "deny");
    put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tavro-test", at.c_str(), "tmpfs", 0, "size=256k") != 0) {
    say(out, std::string("cannot mount a tmpfs: ") + std::strerror(errno));
    return false;
  }
  return true;
}

constexpr int kSkipped = 77;

TEST(WriteFile, FullFileSystemRefusesTheSaveAndKeepsTheOldBytes) {
  for (const auto& layout : {kLayouts[0], kLayouts[2]}) {
    SCOPED_TRACE(std::string(layout.name) + (layout.hard_link ? " in place" : ""));
    TempDir dir;
    const fs::path small = dir / "small";
    fs::create_directory(small);
    const auto child = in_child([&](int out) {
      if (!mount_small_tmpfs(small, out)) ::_exit(kSkipped);
      const std::string old_bytes(16 * 1024, 'o');
      make(small, layout, old_bytes);
      // Fill what is left of the file system.
      const int filler = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      const std::string block(4096, 'f');
      while (::write(filler, block.data(), block.size()) > 0) {
      }
      ::close(filler);

      const auto saved = write_file((small / layout.name).string(), std::string(64 * 1024, 'n'));
      EXPECT_EQ(saved ? 0 : saved.error(), ENOSPC);
      EXPECT_TRUE(bytes_of(small / layout.name) == old_bytes) << "the old bytes changed";
      auto expected = names_of(layout);
      expected.push_back("filler");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries(small), expected);
      std::fflush(stdout);
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    if (child.status == kSkipped) GTEST_SKIP() << child.lines;
    EXPECT_EQ(child.status, 0) << child.lines;
  }
}

TEST(FileHolds, OnlyExactlyTheBytesOfARegularFile) {
  // Past one chunk of the comparison, so that a difference late in the file counts.
  const std::string big(3 * 1024 * 1024 + 17, 'x');
  std::string late = big;
  late.back() = 'y';
  struct Case {
    const char* what;
    std::string on_disk;
    std::string bytes;
    bool holds;
  };
  const Case cases[] = {
      {"the same bytes", "a\r\nb\n", "a\r\nb\n", true},
      {"both empty", "", "", true},
      {"one byte differs", "a\r\nb\n", "a\r\nc\n", false},
      {"shorter on disk", "a\n", "a\nb", false},
      {"longer on disk", "a\nb", "a\n", false},
      {"a long file, the same", big, big, true},
      {"a long file, its last byte differs", big, late, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(dir / "note.md", c.on_disk);
    EXPECT_EQ(file_holds((dir / "note.md").string(), c.bytes), c.holds);
  }
  EXPECT_FALSE(file_holds((dir / "missing.md").string(), ""));
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(file_holds((dir / "folder").string(), ""));
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(file_holds((dir / "pipe").string(), ""));  // answers without blocking
}

}  // namespace
}  // namespace tavro::platform
