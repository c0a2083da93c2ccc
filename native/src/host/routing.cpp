/*
 * Decides where a path from outside goes and keeps the window state that decision rests on. The
 * two page commands fill that state: one marks a window ready and empties the queue, the other
 * records what the window shows. Routing then reads it in steps: a match among the reports, the
 * focused window, a new window, and last the queue. Second launches feed the same routing, one
 * path at a time.
 */
#include "host/routing.h"

#include <algorithm>
#include <optional>

#include "host/command_line.h"
#include "host/shared_state.h"
#include "host/windows.h"
#include "shell/args.h"

namespace tavro::host {
namespace {

// The components of a path; an absolute path begins with "/" as its first.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  // The leading "/" counts as a component, so "/n/a" gives {"/", "n", "a"} and the relative "n/a"
  // gives {"n", "a"}; the two never match.
  if (path.starts_with('/')) out.push_back("/");
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Pass a: the window that has the path open; pass b: the window whose folder
// holds it; pass c: a ready window that reported no folder and no document.
// A window that is ready but has not reported yet is never taken as empty.
std::optional<std::string> choose_window(OpenState& open, const std::string& path) {
  // Both locks are held over all three passes, so they see one state. Any other code that needs
  // both must take window_docs first too, or the two could deadlock.
  std::lock_guard docs_lock(open.window_docs.mutex);
  std::lock_guard ready_lock(open.ready_windows.mutex);
  const auto& docs = open.window_docs.value;
  // The map is walked in text order of the labels, so if several windows match, the first label
  // wins: "win-10" comes before "win-2".
  for (const auto& [label, reported] : docs)
    if (std::find(reported.docs.begin(), reported.docs.end(), path) != reported.docs.end())
      return label;
  for (const auto& [label, reported] : docs)
    if (reported.root && path_in_folder(path, *reported.root)) return label;
  for (const auto& [label, reported] : docs)
    if (!reported.root && reported.docs.empty() && open.ready_windows.value.contains(label))
      return label;
  return std::nullopt;
}

}  // namespace

bool path_in_folder(std::string_view path, std::string_view folder) {
  const auto inner = components(path);
  const auto outer = components(folder);
  // The size test must come first, because std::equal reads as many components from the path as
  // the folder has. "/nx/a" is not in "/n", since "nx" and "n" differ as whole components.
  return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

std::string open_query(std::string_view page_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "?open=";
  out.reserve(out.size() + page_path.size() * 3);
  for (const char ch : page_path) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and index
    // outside kHex. As unsigned it splits into 0xC and 0x3 and is written "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

void emit_open_paths(shell::AppHandle& app, const std::string& label,
                     const std::vector<std::string>& paths) {
  Json payload = Json::array();
  for (const auto& path : paths) payload.push_back(path);
  app.emit_to(label, "open-paths", payload);
}

void route_open_path(shell::AppHandle& app, const std::string& path) {
  auto& open = app.registry().get<OpenState>();
  // The locks are released between the steps, so a chosen window may be gone
  // by now: it is found again by label, and no other candidate is tried.
  if (const auto chosen = choose_window(open, path); chosen && app.has_window(*chosen)) {
    app.focus_window(*chosen);
    emit_open_paths(app, *chosen, {path});
    return;
  }
  // Stays true when there are no windows at all, which lets a new one open.
  bool every_window_ready = true;
  {
    std::lock_guard lock(open.ready_windows.mutex);
    const auto& ready = open.ready_windows.value;
    // A focused window needs to be ready but not to have reported, and it is not focused again.
    if (const auto focused = focused_window(app); focused && ready.contains(*focused)) {
      emit_open_paths(app, *focused, {path});
      return;
    }
    for (const auto& label : app.window_labels())
      every_window_ready = every_window_ready && ready.contains(label);
  }
  // One window that is not ready is enough to make the path wait, since its page can collect the
  // queue. Before the Ready event sets app_ready, no window is opened here either.
  if (every_window_ready && app.registry().get<Lifecycle>().app_ready.load()) {
    spawn_window(app, open_query(path));
    return;
  }
  std::lock_guard lock(open.pending_paths.mutex);
  open.pending_paths.value.push_back(path);
}

void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args,
                        const std::string& cwd) {
  PathSource source = path_source(args, cwd);
  std::vector<std::string> paths;
  while (auto path = next_path_argument(source)) paths.push_back(to_ui_path(*path));
  if (!paths.empty()) {
    for (const auto& path : paths) route_open_path(app, path);
    return;
  }
  const auto labels = app.window_labels();
  if (labels.empty())
    spawn_window(app, "");
  else
    app.focus_window(labels.front());
}

void window_ready_command(shell::AppHandle& app, shell::Request& request) {
  auto& open = app.registry().get<OpenState>();
  {
    // Marked ready before the queue is taken. In the reverse order, a path routed between the two
    // steps would find this window not ready and could be queued just after the queue was emptied.
    std::lock_guard lock(open.ready_windows.mutex);
    open.ready_windows.value.insert(request.window);
  }
  std::vector<std::string> waiting;
  {
    std::lock_guard lock(open.pending_paths.mutex);
    // The swap hands the whole queue to this caller, so no path is answered twice.
    waiting.swap(open.pending_paths.value);
  }
  Json answer = Json::array();
  for (auto& path : waiting) answer.push_back(std::move(path));
  request.responder.resolve(std::move(answer));
}

void report_window_docs_command(shell::AppHandle& app, shell::Request& request) {
  // Both arguments are checked before the map is touched, so a rejected report leaves the earlier
  // one in place.
  auto root = shell::read_optional_path_arg(request.args, request.command, "root");
  if (!root) {
    request.responder.reject(root.error());
    return;
  }
  auto docs = shell::read_path_list_arg(request.args, request.command, "docs");
  if (!docs) {
    request.responder.reject(docs.error());
    return;
  }
  auto& open = app.registry().get<OpenState>();
  {
    std::lock_guard lock(open.window_docs.mutex);
    // The entry is replaced as a whole; a report without a root clears the former folder.
    open.window_docs.value[request.window] = WindowDocs{std::move(*root), std::move(*docs)};
  }
  request.responder.resolve(nullptr);
}

}  // namespace tavro::host
