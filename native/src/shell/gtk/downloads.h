#pragma once
// The web view's downloads: the page hands out files it made itself (an
// exported note) as downloads of object URLs; they are saved in the user's
// download folder under the page's name, numbered instead of replacing a
// file that is already there. Downloads of anything else are cancelled.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tavro::shell {

// The XDG download folder, else "Downloads" in the home folder.
std::string download_folder();

// True for an object URL the app's page made: "blob:" + the app origin.
bool is_page_download(std::string_view uri);

// Connects the context's download signals; every web view of the context is covered.
void handle_downloads(WebKitWebContext* context);

}  // namespace tavro::shell
