#include "updates/rows.h"

#include "updates/commands.h"

namespace tavro::updates {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"claim_update_check", claim_update_check_command, shell::RunsOn::Caller},
    // The check and the download take network time: a task of the pool.
    {"download_update", download_update_command, shell::RunsOn::TaskPool},
    {"restart_for_update", restart_for_update_command, shell::RunsOn::Caller},
};

}  // namespace

std::span<const shell::CommandRow> update_commands() { return kRows; }

}  // namespace tavro::updates
