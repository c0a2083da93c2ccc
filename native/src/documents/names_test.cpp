// The display name of a path and the check of a new name.
#include "documents/names.h"

#include <gtest/gtest.h>

namespace tavro::documents {
namespace {

TEST(NameOfPath, LastPlainComponentElseTheWholePath) {
  // Paths ending in ".." come back whole, since ".." names no item by itself. The last two cases
  // show the repair on both roads: in a single name and in a whole path, where the bytes EF BF BD
  // replace FF.
  const std::pair<std::string, std::string> cases[] = {
      {"/n/notes/", "notes"},
      {"/n/a.md", "a.md"},
      {"a.md", "a.md"},
      {"/n//a.md//", "a.md"},
      {"/n/a.md/.", "a.md"},
      {"/n/..", "/n/.."},
      {"..", ".."},
      {"/", "/"},
      {"", ""},
      {".", "."},
      {"./", "./"},
      {"./a", "a"},
      {"/n/a\\b.md", "a\\b.md"},
      {"/n/bad\xFF.md", "bad\xEF\xBF\xBD.md"},
      {"/n\xFF/..", "/n\xEF\xBF\xBD/.."},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(name_of_path(path), name) << path;
}

TEST(ValidateName, TwoMessages) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL and the b after it; a plain literal would shrink to "a" and pass.
  // "/n/.." is what name_of_path yields for such a path, so it gets the message about slashes.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Name can't be empty"},
      {".", "Name can't be empty"},
      {"..", "Name can't be empty"},
      {"a/b", "Name can't contain slashes"},
      {"a\\b", "Name can't contain slashes"},
      {"a\0b"s, "Name can't contain slashes"},
      {"/n/..", "Name can't contain slashes"},
      {"...", ""},
      {".hidden", ""},
      {"a b $(x) -q 'it'.md", ""},
  };
  for (const auto& [name, message] : cases) {
    const auto checked = validate_name(name);
    EXPECT_EQ(checked ? "" : checked.error(), message) << name;
  }
}

}  // namespace
}  // namespace tavro::documents
