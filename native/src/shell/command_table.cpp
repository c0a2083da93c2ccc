#include "shell/command_table.h"

#include <exception>
#include <utility>

namespace tavro::shell {
namespace {

// Runs a handler so that whatever it throws becomes the request's error
// answer: nothing a request carries may end the process or leave the page's
// call pending. An answer already given stands.
void run_guarded(CommandHandler handler, AppHandle& app, Request& request) noexcept {
  try {
    handler(app, request);
  } catch (const std::exception& e) {
    request.responder.reject(e.what());
  } catch (...) {
    request.responder.reject("unknown error");
  }
}

}  // namespace

bool dispatch_from(std::span<const CommandRow> table, AppHandle& app, Request& request) {
  const CommandRow* row = nullptr;
  for (const auto& candidate : table) {
    if (candidate.name == request.command) {
      row = &candidate;
      break;
    }
  }
  if (!row) return false;
  if (row->runs_on == RunsOn::Caller) {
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

}  // namespace tavro::shell
