// Which dropped addresses reach the page as paths: local absolute ones only.
#include "shell/gtk/drop.h"

#include <gtest/gtest.h>

namespace tavro::shell {
namespace {

// Takes the list by value so the closing null can be added here. The function under test gets a
// bare pointer array with no length, and that null is how it finds the end.
std::vector<std::string> paths_of(std::vector<const char*> uris) {
  uris.push_back(nullptr);
  return local_paths_of_uris(uris.data());
}

TEST(DroppedFiles, OnlyLocalAbsoluteFileAddressesGiveAPath) {
  using Paths = std::vector<std::string>;
  // Every case sends one address alone, so an empty list means that address was skipped.
  const struct {
    const char* uri;
    Paths paths;
  } cases[] = {
      {"file:///a/b.md", {"/a/b.md"}},
      {"file:/a/b.md", {"/a/b.md"}},
      {"file://localhost/x", {"/x"}},
      {"FILE://LocalHost/x", {"/x"}},
      {"file:///home/a/My%20Notes/n%20b.md", {"/home/a/My Notes/n b.md"}},
      {"file:///%C3%A9t%C3%A9%20100%25.md", {"/\u00e9t\u00e9 100%.md"}},
      // Bytes that are not UTF-8 are repaired as on every road to the page.
      {"file:///a%FF.md", {"/a\uFFFD.md"}},
      {"file://otherhost/x", {}},
      {"file://otherhost", {}},
      {"http://x", {}},
      {"https://example.com/a.md", {}},
      {"smb://host/a.md", {}},
      {"file:a.md", {}},
      {"a.md", {}},
      {"/a/b.md", {}},
      {"file:///a%ZZ.md", {}},
      {"file:///a%00.md", {}},
      {"file:///a%2Fb.md", {}},
      {"file:///a.md#top", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(paths_of({c.uri}), c.paths) << c.uri;
}

TEST(DroppedFiles, KeepsTheDropOrderAndSkipsOnlyTheUnusable) {
  // The first and third of four addresses are skipped, and the second and fourth close up as
  // results one and two.
  EXPECT_EQ(paths_of({"https://x/y", "file:///kept.md", "file://far/z", "file:///b"}),
            (std::vector<std::string>{"/kept.md", "/b"}));
  // A null array counts as an empty one, unlike the calls above, which pass an array ending in
  // null.
  EXPECT_TRUE(local_paths_of_uris(nullptr).empty());
}

}  // namespace
}  // namespace tavro::shell
