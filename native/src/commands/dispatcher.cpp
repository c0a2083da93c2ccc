#include "commands/dispatcher.h"

#include <exception>
#include <string>
#include <utility>

#include "commands/documents.h"
#include "commands/file_ops.h"
#include "host/quit.h"
#include "host/windows.h"
#include "settings/commands.h"

namespace tavro::commands {
namespace {

// Every command the page can call. To add one, add its row here; its handler
// reads its own arguments and answers the request. A command whose row is
// missing is declined.
constexpr CommandRow kCommands[] = {
    {"read_file", read_file_command, false},
    {"save_file", save_file_command, false},
    {"create_file", create_file_command, false},
    {"create_dir", create_dir_command, false},
    {"rename_path", rename_path_command, false},
    {"reveal_in_finder", reveal_in_finder_command, false},
    {"open_new_window", host::open_new_window_command, false},
    {"cancel_quit", host::cancel_quit_command, false},
    {"load_settings", settings::load_settings_command, false},
    {"save_settings", settings::save_settings_command, true},
};

// Runs a handler so that whatever it throws becomes the request's error
// answer: nothing a request carries may end the process or leave the page's
// call pending. An answer already given stands.
void run_guarded(CommandHandler handler, shell::AppHandle& app, shell::Request& request) noexcept {
  try {
    handler(app, request);
  } catch (const std::exception& e) {
    request.responder.reject(e.what());
  } catch (...) {
    request.responder.reject("unknown error");
  }
}

}  // namespace

bool dispatch_from(std::span<const CommandRow> table, shell::AppHandle& app,
                   shell::Request& request) {
  const CommandRow* row = nullptr;
  for (const auto& candidate : table) {
    if (candidate.name == request.command) {
      row = &candidate;
      break;
    }
  }
  if (!row) return false;
  if (!row->runs_as_task) {
    run_guarded(row->handler, app, request);
    return true;
  }
  try {
    app.spawn_task([handler = row->handler, &app, task_request = std::move(request)]() mutable {
      run_guarded(handler, app, task_request);
    });
  } catch (const std::exception& e) {
    // The request may already be moved away; its responder then answers
    // "request dropped" on its own when the lost task is destroyed.
    request.responder.reject(e.what());
  }
  return true;
}

bool dispatch_command(shell::AppHandle& app, shell::Request& request) {
  return dispatch_from(kCommands, app, request);
}

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace tavro::commands
