/*
 * Each dialog function logs its question, takes one line off the script and posts the answer to
 * the main loop. The script file itself holds the position: a line is removed once read, so
 * successive dialogs get successive lines. Both functions share one immutable copy of the path.
 */
#include "shell/gtk/scripted_dialogs.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "shell/gtk/main_thread.h"

namespace tavro::shell {
namespace {

// Returns the first line and writes the others back: "a", "b" returns "a" and leaves "b". A
// missing or empty file gives an empty string.
std::string next_script_line(const std::string& path) {
  std::ifstream in(path);
  std::string first, line;
  std::ostringstream rest;
  if (in && std::getline(in, first))
    while (std::getline(in, line)) rest << line << '\n';
  // Closed before the same path is opened again and truncated.
  in.close();
  std::ofstream(path, std::ios::trunc) << rest.str();
  return first;
}

// Text that does not parse becomes a discarded value instead of an exception; it is neither a
// string nor true, so it counts as a refusal.
Json read_script_value(const std::string& path) {
  return Json::parse(next_script_line(path), nullptr, /*allow_exceptions=*/false);
}

void log_request(const std::string& script, const Json& entry) {
  std::ofstream(script + ".log", std::ios::app) << entry.dump() << '\n';
}

const char* kind_name(DialogKind kind) {
  switch (kind) {
    case DialogKind::OpenFile:
      return "open";
    case DialogKind::OpenFolder:
      return "folder";
    case DialogKind::Save:
      return "save";
  }
  return "open";
}

}  // namespace

DialogUi scripted_dialog_ui(std::string script_path) {
  auto script = std::make_shared<const std::string>(std::move(script_path));
  DialogUi ui;
  ui.choose = [script](GtkWindow*, const DialogRequest& request, DialogUi::Chosen done) {
    Json filters = Json::array();
    for (const FileFilter& f : request.filters)
      filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    Json entry = {{"dialog", kind_name(request.kind)}, {"filters", filters}};
    if (request.kind == DialogKind::Save) entry["defaultPath"] = request.default_path;
    log_request(*script, entry);
    const Json value = read_script_value(*script);
    std::optional<std::string> chosen;
    if (value.is_string()) chosen = value.get<std::string>();
    // The callback and the answer are captured by value, since the request may be gone by then.
    post_to_main([done = std::move(done), chosen] { done(chosen); });
  };
  ui.confirm_replace = [script](GtkWindow*, const std::string& path, DialogUi::Replace done) {
    log_request(*script, {{"dialog", "replace"}, {"path", path}});
    // Only the JSON value true matches; 1 or "true" does not replace.
    const bool replace = read_script_value(*script) == Json(true);
    post_to_main([done = std::move(done), replace] { done(replace); });
  };
  return ui;
}

}  // namespace tavro::shell
