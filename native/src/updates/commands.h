#pragma once
// The update commands of the page: the daily claim, the download of a newer
// release into `PendingInstall`, and the restart that installs it.
#include "shell/shell.h"

namespace tavro::updates {

void claim_update_check_command(shell::AppHandle& app, shell::Request& request);
void download_update_command(shell::AppHandle& app, shell::Request& request);
void restart_for_update_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::updates
