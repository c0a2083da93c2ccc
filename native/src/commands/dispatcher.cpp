#include "commands/dispatcher.h"

namespace tavro::commands {

bool dispatch_command(shell::AppHandle& /*app*/, shell::Request& /*request*/) {
  // No command is served yet; the shell answers "Command … not found".
  return false;
}

}  // namespace tavro::commands
