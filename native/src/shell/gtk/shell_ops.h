#pragma once
// The shell's own operations that the page may call, by name. Everything
// else under the shell's prefix is refused with an error naming it.
#include <cstdint>
#include <functional>
#include <string>

#include "shell/gtk/dialogs.h"
#include "shell/shell.h"

namespace tavro::shell {

struct ShellOps {
  std::function<void(const std::string& event, int64_t id)> listen;
  std::function<void(int64_t id)> unlisten;
  std::function<void()> close;
  std::function<void()> destroy;
  std::function<void(const std::string& title)> set_title;
  std::function<void()> start_dragging;
  std::function<void()> toggle_maximize;
  // Opens the print dialog for the window's page; a printed file is proposed
  // under the name given (empty: the dialog's own proposal).
  std::function<void(const std::string& name)> print;
  // Shows a file chooser; the responder is answered when the user responds.
  std::function<void(DialogRequest, Responder)> dialog;
};

// Runs the operation named by the request and answers it (a dialog answers
// later, through the responder it is given).
void run_shell_op(const ShellOps& ops, Request& request);

}  // namespace tavro::shell
