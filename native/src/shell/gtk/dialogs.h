#pragma once
// The file choosers a page asks for: open one file, open one folder, save.
// They answer asynchronously, when the user responds (null when cancelled).
// What shows them is a seam (`DialogUi`), so tests answer them without a
// real chooser.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace tavro::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

enum class DialogKind { OpenFile, OpenFolder, Save };

struct DialogRequest {
  DialogKind kind = DialogKind::OpenFile;
  std::vector<FileFilter> filters;
  // Open: the folder to start in. Save: a path, a bare name or empty. The
  // chooser starts in that folder (a save's parent folder) when it is one,
  // else in the home folder.
  std::string default_path;
};

// The folder a chooser starts in: `default_path` itself (open) or its parent
// (save) when that is a folder, else the home folder.
std::string start_folder(const DialogRequest& request);

// Reads the arguments of "dialog_open" ({directory, defaultPath, filters}) or
// "dialog_save" ({defaultPath, filters}); none when they are malformed.
std::optional<DialogRequest> read_dialog_request(std::string_view op, const Json& args);

// A pattern matching names that end in '.' and the extension in any letter
// case: "md" gives "*.[mM][dD]".
std::string extension_pattern(std::string_view extension);

// A name typed without an extension takes the first extension of the first
// filter; any other path is returned unchanged.
std::string with_default_extension(const std::string& path, const std::vector<FileFilter>& filters);

// What shows the dialogs. Each calls its callback exactly once.
struct DialogUi {
  using Chosen = std::function<void(std::optional<std::string> path)>;
  using Replace = std::function<void(bool replace)>;
  std::function<void(GtkWindow* parent, const DialogRequest&, Chosen)> choose;
  std::function<void(GtkWindow* parent, const std::string& path, Replace)> confirm_replace;
};

// GTK's native file chooser and a question dialog, modal and transient for
// the parent; closing the parent cancels them.
DialogUi native_dialog_ui();

// Runs one dialog for a window and calls `answer` once with the chosen path
// or null. A save whose name gained an extension asks before replacing a file
// of that name, and declining shows the chooser again.
void run_dialog(const DialogUi& ui, GtkWindow* parent, DialogRequest request,
                std::function<void(Json)> answer);

}  // namespace tavro::shell
