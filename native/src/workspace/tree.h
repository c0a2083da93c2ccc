#pragma once
// The tree of a project folder as the file tree shows it: folders and
// Markdown notes, hidden entries and "node_modules" left out, siblings
// sorted folders first and then by lower-cased name.
//
// Each node is the JSON object {"path","name","dir"[,"children"]} in that
// key order; files carry no "children". The root's path is the path given
// (as valid UTF-8), every other path its folder's path joined with its name
// (a '/' between them unless the folder's path ends with one).
// Folders are listed down to depth 11 (the root is depth 0); a folder at
// depth 12 has empty children, as has a folder that cannot be listed or one
// that is a link back to one of its own ancestors. Links are followed.
// The root's entries are listed and written by a few threads at once, each
// taking whole entries in turn; the answer is the same whichever thread
// took which entry.
#include <optional>
#include <string>
#include <string_view>

namespace tavro::workspace {

// Which nodes carry their "path": every one, or only the root. Below the
// root a path is its folder's path joined with its name, so the name alone
// tells it; a big tree's answer is then about a third as long, and is sent,
// read and parsed that much faster.
enum class TreePaths { Every, Root };

// Folders at depths below this are listed.
inline constexpr int kTreeListDepth = 12;

// The compact JSON text of the tree rooted at path. None when the root's
// metadata cannot be read, or when it is a file that is hidden or not a
// Markdown note (a Markdown note as root answers a single file node).
std::optional<std::string> read_dir_tree_json(std::string_view path,
                                              TreePaths paths = TreePaths::Every);

}  // namespace tavro::workspace
