#include "shell/gtk/drop.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/glib_holders.h"
#include "platform/utf8.h"
#include "shell/gtk/signals.h"
#include "shell/json.h"

namespace tavro::shell {
namespace {

constexpr const char* kDraggedFilesKey = "tavro-dragged-files";

// The local paths of the drag the web view last received addresses for. The
// drag is held so that its address cannot be taken by a later one.
struct DraggedFiles {
  platform::GObjectPtr<GdkDragContext> drag;
  std::vector<std::string> paths;
};

DraggedFiles& dragged_files(GtkWidget* view) {
  auto* held = static_cast<DraggedFiles*>(g_object_get_data(G_OBJECT(view), kDraggedFilesKey));
  if (held) return *held;
  held = new DraggedFiles;
  g_object_set_data_full(G_OBJECT(view), kDraggedFilesKey, held,
                         [](gpointer data) { delete static_cast<DraggedFiles*>(data); });
  return *held;
}

// A drag from another program has no source widget here; one from any of
// this program's web views (text dragged in the editor) has its own.
bool from_another_program(GdkDragContext* drag) {
  return gtk_drag_get_source_widget(drag) == nullptr;
}

// Runs before the web view's own handler, which goes on to read the data as
// always. The web view asks for the addresses as the drag enters it.
void on_drag_data_received(GtkWidget* view, GdkDragContext* drag, gint, gint,
                           GtkSelectionData* data, guint, guint, gpointer) {
  if (!from_another_program(drag)) return;
  const platform::Held<gchar*, g_strfreev> uris{gtk_selection_data_get_uris(data)};
  if (!uris) return;  // not the address list
  DraggedFiles& files = dragged_files(view);
  files.drag = platform::retain(drag);
  files.paths = local_paths_of_uris(uris.get());
}

// Runs before the web view performs the drop, so the page has the paths by
// the time its drop event fires. The drop goes on to the web view.
gboolean on_drag_drop(GtkWidget* view, GdkDragContext* drag, gint, gint, guint, gpointer data) {
  DraggedFiles& files = dragged_files(view);
  const bool ours = files.drag.get() == drag && from_another_program(drag);
  std::vector<std::string> paths = std::exchange(files.paths, {});
  files.drag.reset();
  if (!ours || paths.empty()) return FALSE;
  Json payload = Json::array();
  for (auto& path : paths) payload.push_back(std::move(path));
  static_cast<AppWindow*>(data)->send_event(kFilesDroppedEvent, payload.dump());
  return FALSE;
}

}  // namespace

std::vector<std::string> local_paths_of_uris(const char* const* uris) {
  std::vector<std::string> paths;
  for (; uris && *uris; ++uris) {
    gchar* host = nullptr;
    const platform::GCharPtr path{g_filename_from_uri(*uris, &host, nullptr)};
    const platform::GCharPtr host_held{host};
    if (!path || !g_path_is_absolute(path.get())) continue;
    if (host && g_ascii_strcasecmp(host, "localhost") != 0) continue;
    paths.push_back(platform::utf8_lossy(path.get()));
  }
  return paths;
}

void take_dropped_files(AppWindow& window) {
  GtkWidget* view = GTK_WIDGET(window.view);
  connect_signal(view, "drag-data-received", on_drag_data_received, &window);
  connect_signal(view, "drag-drop", on_drag_drop, &window);
}

}  // namespace tavro::shell
