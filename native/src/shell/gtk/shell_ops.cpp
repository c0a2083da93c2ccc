/*
 * A chain of name comparisons picks the operation, checks its arguments before anything runs, and
 * calls the matching function in ShellOps. Each path either answers the responder here or hands it
 * to the dialog function.
 */
#include "shell/gtk/shell_ops.h"

#include <string_view>

namespace tavro::shell {
namespace {

// Null means the key is absent; a key present with a JSON null gives a pointer to that null, so
// callers still check the type.
const Json* arg(const Request& r, const char* key) {
  auto it = r.args.find(key);
  return it == r.args.end() ? nullptr : &*it;
}

}  // namespace

void run_shell_op(const ShellOps& ops, Request& request) {
  // The command must have at least the six characters of the prefix, or substr throws. Exactly
  // "shell:" leaves an empty name, which is refused at the end.
  const std::string_view op = std::string_view(request.command).substr(6);  // after "shell:"
  const Responder& r = request.responder;
  if (op == "listen" || op == "unlisten") {
    const Json* id = arg(request, "id");
    const Json* event = arg(request, "event");
    // The check is shared, so unlisten needs an event too, though only the id is passed on.
    if (!id || !id->is_number_integer() || !event || !event->is_string()) {
      r.reject("invalid args for " + request.command);
      return;
    }
    if (op == "listen")
      ops.listen(event->get<std::string>(), id->get<int64_t>());
    else
      ops.unlisten(id->get<int64_t>());
    r.resolve(nullptr);
  } else if (op == "window_close") {
    r.resolve(nullptr);
    ops.close();
  } else if (op == "window_destroy") {
    r.resolve(nullptr);
    ops.destroy();
  } else if (op == "window_set_title") {
    const Json* title = arg(request, "title");
    if (!title || !title->is_string()) {
      r.reject("invalid args for " + request.command);
      return;
    }
    ops.set_title(title->get<std::string>());
    r.resolve(nullptr);
  } else if (op == "window_start_dragging") {
    ops.start_dragging();
    r.resolve(nullptr);
  } else if (op == "window_toggle_maximize") {
    ops.toggle_maximize();
    r.resolve(nullptr);
  } else if (op == "window_print") {
    const Json* name = arg(request, "name");
    // A missing name and a null one both print with an empty name; a number is refused.
    if (name && !name->is_null() && !name->is_string()) {
      r.reject("invalid args for " + request.command);
      return;
    }
    // Answered first, so the page's call does not wait for the print dialog.
    r.resolve(nullptr);
    ops.print(name && name->is_string() ? name->get<std::string>() : std::string());
  } else if (op == "dialog_open" || op == "dialog_save") {
    auto dialog = read_dialog_request(op, request.args);
    if (!dialog) {
      r.reject("invalid args for " + request.command);
      return;
    }
    ops.dialog(std::move(*dialog), r);
  } else {
    r.reject(request.command + " not allowed");
  }
}

}  // namespace tavro::shell
