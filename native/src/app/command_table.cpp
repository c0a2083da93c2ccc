#include "app/command_table.h"

#include <set>
#include <string>
#include <vector>

#include "documents/rows.h"
#include "host/rows.h"
#include "platform/fatal.h"
#include "settings/rows.h"
#include "updates/rows.h"
#include "workspace/rows.h"

namespace tavro::app {
namespace {

// The table is the subsystems' rows, joined in this order. To add a
// subsystem's commands: have the subsystem export them as
//   std::span<const shell::CommandRow> NAME_commands();  // in NAME/rows.h
// include that header above, add its one line below, and give the
// subsystem's sources a library in native/CMakeLists.txt that tavro_app
// links. A name given twice is a fault of the program and ends it at once.
std::vector<shell::CommandRow> join_rows() {
  const std::span<const shell::CommandRow> parts[] = {
      documents::document_commands(),  host::host_commands(),      settings::settings_commands(),
      workspace::workspace_commands(), updates::update_commands(),
  };
  std::vector<shell::CommandRow> table;
  std::set<std::string_view> names;
  for (const auto& part : parts) {
    for (const auto& row : part) {
      if (!names.insert(row.name).second)
        platform::fatal("command registered twice: " + std::string(row.name));
      table.push_back(row);
    }
  }
  return table;
}

}  // namespace

std::span<const shell::CommandRow> command_table() {
  static const std::vector<shell::CommandRow> table = join_rows();
  return table;
}

bool dispatch_command(shell::AppHandle& app, shell::Request& request) {
  return shell::dispatch_from(command_table(), app, request);
}

}  // namespace tavro::app
