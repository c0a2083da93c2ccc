// Which names are notes, which are left out, and the sort key.
#include "workspace/entry_names.h"

#include <gtest/gtest.h>

namespace tavro::workspace {
namespace {

TEST(EntryNames, MarkdownNamesUnderTheFullLowerCaseMapping) {
  const std::pair<const char*, bool> cases[] = {
      {"a.md", true},
      {"README.MD", true},
      {"notes.Markdown", true},
      {"x.mdown", true},
      {"a.mar\u212Adown", true},  // KELVIN SIGN lower-cases to 'k'
      {"\u00C9T\u00C9.MD", true},
      {"\u0130.MD", true},  // grows by a byte when lower-cased
      {".md", true},        // a note by name; the walks hide it as a dot name
      {"md", false},
      {"notes.txt", false},
      {"a.md.txt", false},
      {"a.mdx", false},
      {"a.m\u0064", true},
      {"a.\u217Fd", false},  // ROMAN NUMERAL ONE THOUSAND lower-cases to U+217F, not 'm'
      {"", false},
  };
  for (const auto& [name, markdown] : cases) EXPECT_EQ(is_markdown_name(name), markdown) << name;
}

TEST(EntryNames, LowerCaseIsTheFullMapping) {
  const std::pair<const char*, const char*> cases[] = {
      {"Alpha.MD", "alpha.md"},
      {"\u0130stanbul", "i\u0307stanbul"},
      {"\u212A", "k"},
      {"\u00C9T\u00C9", "\u00E9t\u00E9"},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
  };
  for (const auto& [name, lower] : cases) EXPECT_EQ(lower_case(name), lower) << name;
}

TEST(EntryNames, SkippedNames) {
  const std::pair<const char*, bool> cases[] = {
      {".git", true}, {".scratch.md", true}, {"node_modules", true},   {"Node_Modules", false},
      {"", false},    {"a.md", false},       {"node_modules2", false},
  };
  for (const auto& [name, skipped] : cases) EXPECT_EQ(is_skipped_name(name), skipped) << name;
}

}  // namespace
}  // namespace tavro::workspace
