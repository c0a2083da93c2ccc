#include "workspace/rows.h"

#include "workspace/recents_commands.h"
#include "workspace/tree_commands.h"
#include "workspace/watch.h"

namespace tavro::workspace {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"read_dir_tree", read_dir_tree_command, false},
    {"count_markdown", count_markdown_command, false},
    {"load_recents", load_recents_command, false},
    {"save_recents", save_recents_command, false},
    {"set_watch", set_watch_command, false},
};

}  // namespace

std::span<const shell::CommandRow> workspace_commands() { return kRows; }

}  // namespace tavro::workspace
