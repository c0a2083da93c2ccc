/*
 * Checks the naming rules on tables of plain strings, then creates real files in a temporary
 * folder to show that existing content survives, that threads racing for one name each get their
 * own file, and that system errors reach the caller.
 */
#include "platform/unique_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace tavro::platform {
namespace {

using testing::TempDir;

TEST(UniqueFile, NumbersBeforeTheLastExtension) {
  const struct {
    const char* name;
    int n;
    const char* expected;
  } cases[] = {
      {"notes.html", 1, "notes (1).html"},
      {"a.b.html", 2, "a.b (2).html"},
      {"noext", 1, "noext (1)"},
      {".html", 1, ".html (1)"},
      {"notes..html", 3, "notes. (3).html"},
      {"x.", 1, "x (1)."},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.expected) << c.name;
}

TEST(UniqueFile, KeepsASuggestedNameInsideItsFolder) {
  // The explicit length 8 carries the NUL into the view; a bare literal would end at "a".
  const struct {
    std::string_view suggested;
    const char* expected;
  } cases[] = {
      {"notes.html", "notes.html"},
      {"../../etc/x.html", "x.html"},
      {"/abs/y.html", "y.html"},
      {"..", "download"},
      {"", "download"},
      {"dir/", "download"},
      {std::string_view("a\0b.html", 8), "ab.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_file_name(c.suggested), c.expected);
}

TEST(UniqueFile, NeverReplacesAFileAndNumbersTheNextOnes) {
  TempDir dir;
  const std::string folder = dir.path().string();
  { std::ofstream(dir.path() / "a.html") << "kept"; }
  // No count is kept between calls: the second tries the plain name and 1 again before 2 is free,
  // and "b.html" starts unnumbered.
  EXPECT_EQ(create_unique_file(folder, "a.html"), folder + "/a (1).html");
  EXPECT_EQ(create_unique_file(folder, "a.html"), folder + "/a (2).html");
  EXPECT_EQ(create_unique_file(folder, "b.html"), folder + "/b.html");
  std::ifstream kept(dir.path() / "a.html");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "a (1).html"), 0u);
}

TEST(UniqueFile, RacingSaversGetDifferentFiles) {
  TempDir dir;
  const std::string folder = dir.path().string();
  // Sized before the threads start, so each writes its own element through a stable reference and
  // needs no lock.
  std::vector<std::string> paths(16);
  std::vector<std::thread> savers;
  for (auto& path : paths)
    savers.emplace_back([&] { path = create_unique_file(folder, "n.html").value_or(""); });
  for (auto& t : savers) t.join();
  const std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), paths.size());
  // One failed call would give a single "", still distinct from the other 15 paths, so the size
  // check alone would pass.
  EXPECT_FALSE(distinct.contains(""));
}

TEST(UniqueFile, AnswersTheSystemErrorForAMissingFolder) {
  TempDir dir;
  EXPECT_EQ(create_unique_file((dir.path() / "missing").string(), "a.html"),
            std::unexpected(ENOENT));
}

}  // namespace
}  // namespace tavro::platform
