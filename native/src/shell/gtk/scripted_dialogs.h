#pragma once
// File choosers answered from a file instead of by anyone, for the tests of
// the real program: each dialog takes the file's first line (a JSON string is
// the chosen path, anything else cancels; for the replace question, true
// replaces) and appends what it was asked, as one JSON line, to the file
// named like the script with ".log" added. The answer comes on a later turn
// of the main loop, as a real chooser's would.
#include <string>

#include "shell/gtk/dialogs.h"

namespace tavro::shell {

DialogUi scripted_dialog_ui(std::string script_path);

}  // namespace tavro::shell
