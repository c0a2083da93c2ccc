#pragma once
// Showing files in the desktop's file manager.
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

// "file://" and the absolute path with every byte other than an unreserved
// character or '/' percent-encoded, so that blanks, quotes and shell
// characters travel as plain data.
std::string file_uri(std::string_view absolute_path);

// Sends org.freedesktop.FileManager1.ShowItems on the session bus without
// waiting for the file manager. False when there is no session bus or no
// service owns or can be started under that name.
bool show_items_over_dbus(const std::vector<std::string>& uris);

}  // namespace tavro::platform
