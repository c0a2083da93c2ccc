#pragma once
// The page's commands over a folder's contents: read_dir_tree answers the
// file tree, count_markdown the number of notes.
#include "shell/shell.h"

namespace tavro::workspace {

// {path, relative?} -> the tree's root node, or "Could not read folder: " +
// path. With relative true, only the root carries its path (the page's own
// reading, which joins the names back into paths).
void read_dir_tree_command(shell::AppHandle& app, shell::Request& request);

// {path} -> the number of notes; never an error for a text path.
void count_markdown_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::workspace
