#include "settings/rows.h"

#include "settings/commands.h"
#include "settings/default_app.h"

namespace tavro::settings {
namespace {

constexpr shell::CommandRow kRows[] = {
    {"load_settings", load_settings_command, shell::RunsOn::Caller},
    // A save blocks until the file is written and every window told.
    {"save_settings", save_settings_command, shell::RunsOn::TaskPool},
    // Both wait for xdg-mime, which must not hold up the windows.
    {"default_app_status", default_app_status_command, shell::RunsOn::TaskPool},
    {"make_default_app", make_default_app_command, shell::RunsOn::TaskPool},
};

}  // namespace

std::span<const shell::CommandRow> settings_commands() { return kRows; }

}  // namespace tavro::settings
