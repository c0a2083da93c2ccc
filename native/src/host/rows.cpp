/*
 * Binds the command names a page sends to their handlers. The table is static, so the span handed
 * out stays valid for the life of the program.
 */
#include "host/rows.h"

#include "host/quit.h"
#include "host/routing.h"
#include "host/windows.h"

namespace tavro::host {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"open_new_window", open_new_window_command, shell::RunsOn::Caller},
    {"window_ready", window_ready_command, shell::RunsOn::Caller},
    {"report_window_docs", report_window_docs_command, shell::RunsOn::Caller},
    {"cancel_quit", cancel_quit_command, shell::RunsOn::Caller},
};

}  // namespace

std::span<const shell::CommandRow> host_commands() { return kRows; }

}  // namespace tavro::host
