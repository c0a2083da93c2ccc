#pragma once
// How many Markdown notes a folder holds, as the welcome screen shows it.
#include <cstdint>
#include <string_view>

namespace tavro::workspace {

// Folders at depths up to this one are read (the root is depth 0), so notes
// are counted one level deeper than the tree lists them.
inline constexpr int kCountReadDepth = 12;

// The Markdown notes in the folder at path and below, links followed.
// Hidden entries are passed over, folders named "node_modules" not entered,
// nor a folder that is a link back to one of its own ancestors. Whatever
// cannot be read is not counted: a missing path or a file counts 0.
std::uint64_t count_markdown(std::string_view path);

}  // namespace tavro::workspace
