#include "workspace/rows.h"

#include "workspace/watch.h"

namespace tavro::workspace {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"set_watch", set_watch_command, false},
};

}  // namespace

std::span<const shell::CommandRow> workspace_commands() { return kRows; }

}  // namespace tavro::workspace
