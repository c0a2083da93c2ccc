#pragma once
// Showing files in the desktop's file manager.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

// "file://" and the absolute path with every byte other than an unreserved
// character or '/' percent-encoded, so that blanks, quotes and shell
// characters travel as plain data.
std::string file_uri(std::string_view absolute_path);

// Sends org.freedesktop.FileManager1.ShowItems on the session bus. Nothing
// here waits: the bus is reached and asked about the service asynchronously,
// and `done` runs on the calling thread's main context (the main thread's
// loop) once the call went out (true), or with false when there is no
// session bus, no service owns or can be started under that name, or the
// bus has not answered within two seconds.
void show_items_over_dbus(const std::vector<std::string>& uris, std::function<void(bool)> done);

}  // namespace tavro::platform
