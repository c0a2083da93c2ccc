/*
 * Ties each command name to its handler in one constant table. workspace_commands returns a view
 * of that table, not a copy; the array has static storage, so the view stays valid while the
 * program runs.
 */
#include "workspace/rows.h"

#include "workspace/recents_commands.h"
#include "workspace/tree_commands.h"
#include "workspace/watch.h"

namespace tavro::workspace {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"read_dir_tree", read_dir_tree_command, shell::RunsOn::Caller},
    {"count_markdown", count_markdown_command, shell::RunsOn::Caller},
    {"load_recents", load_recents_command, shell::RunsOn::Caller},
    {"save_recents", save_recents_command, shell::RunsOn::Caller},
    {"set_watch", set_watch_command, shell::RunsOn::Caller},
};

}  // namespace

std::span<const shell::CommandRow> workspace_commands() { return kRows; }

}  // namespace tavro::workspace
