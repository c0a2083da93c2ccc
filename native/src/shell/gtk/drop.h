#pragma once
// Files dropped on a window from another program (a file manager) reach its
// page as their local paths. The web view hands the page the dropped files
// without their paths and an empty address list, so the paths are read here,
// from the drag's own "text/uri-list" as the web view receives it, and sent
// to the page as the event kFilesDroppedEvent (a list of paths, in drop
// order) just before the web view performs the drop. The web view still
// handles every drag as before: the page marks and clears its drop area, and
// drags inside the page are untouched. A drag that starts in one of this
// program's own web views is never taken for dropped files.
#include <string>
#include <vector>

#include "shell/gtk/window.h"

namespace tavro::shell {

// The event a window's page receives with the paths of the files dropped on it.
inline constexpr const char* kFilesDroppedEvent = "tavro://files-dropped";

// The local paths named by a drag's addresses, in their order: only "file:"
// addresses with no host or the host "localhost" (any letter case) that GLib
// decodes to an absolute path. Every other address (another host or scheme,
// a relative or broken one) is skipped. A path whose bytes are not UTF-8 is
// repaired the way every path to the page is (platform::utf8_lossy).
std::vector<std::string> local_paths_of_uris(const char* const* uris);

// Connects the view's drag handlers, with the window as their data.
void take_dropped_files(AppWindow& window);

}  // namespace tavro::shell
