/*
 * Turns page arguments into calls on the tree reader and the note counter. Each handler rejects at
 * the first bad argument, so no folder is looked at until all its arguments have been read.
 */
#include "workspace/tree_commands.h"

#include "shell/args.h"
#include "workspace/markdown_count.h"
#include "workspace/tree.h"

namespace tavro::workspace {

void read_dir_tree_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, "read_dir_tree", "path");
  if (!path) return request.responder.reject(path.error());
  const auto relative = shell::read_optional_arg<bool>(request.args, "read_dir_tree", "relative");
  if (!relative) return request.responder.reject(relative.error());
  // An absent `relative` counts as false, so every node then carries its path.
  auto tree =
      read_dir_tree_json(*path, relative->value_or(false) ? TreePaths::Root : TreePaths::Every);
  if (!tree) return request.responder.reject("Could not read folder: " + std::string(*path));
  // The tree is JSON text already, so it goes out as text.
  request.responder.resolve_text(std::move(*tree));
}

void count_markdown_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, "count_markdown", "path");
  if (!path) return request.responder.reject(path.error());
  request.responder.resolve(count_markdown(*path));
}

}  // namespace tavro::workspace
