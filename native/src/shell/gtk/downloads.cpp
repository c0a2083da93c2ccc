/*
 * Saves downloads that the app's own page started and cancels the others. The context's signal
 * leads to a check of the address; only an accepted download gets the handlers that pick its
 * destination and clean up after a failure. The destination is reserved by creating an empty file
 * first, so later steps must either hand that file to WebKit or delete it.
 */
#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <cstdio>

#include "platform/glib_holders.h"
#include "platform/os_error.h"
#include "platform/unique_file.h"
#include "shell/gtk/signals.h"
#include "shell/page_script.h"

namespace tavro::shell {
namespace {

void report(const std::string& text) { std::fprintf(stderr, "download: %s\n", text.c_str()); }

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const std::string folder = download_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    report(folder + ": " + platform::last_os_error_text());
    webkit_download_cancel(download);
    return TRUE;
  }
  // The file is made here, exclusively, before the download writes to it:
  // two downloads of one name can never end up in one file.
  auto path =
      platform::create_unique_file(folder, platform::plain_file_name(suggested ? suggested : ""));
  if (!path) {
    report(folder + ": " + platform::os_error_text(path.error()));
    webkit_download_cancel(download);
    return TRUE;
  }
  const platform::GCharPtr uri{g_filename_to_uri(path->c_str(), nullptr, nullptr)};
  if (!uri) {
    // The reserved file already exists at this point, and nothing else would remove it.
    g_unlink(path->c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  // WebKit would otherwise refuse the destination, because the reserved file is already there.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

// A failed download leaves no file of ours behind.
void on_failed(WebKitDownload* download, GError*, gpointer) {
  const gchar* destination = webkit_download_get_destination(download);
  // Without a destination no file was handed over, so there is nothing to delete.
  if (!destination) return;
  if (const platform::GCharPtr path{g_filename_from_uri(destination, nullptr, nullptr)})
    g_unlink(path.get());
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri || !is_page_download(uri)) {
    webkit_download_cancel(download);
    return;
  }
  connect_signal(download, "decide-destination", on_decide_destination);
  connect_signal(download, "failed", on_failed);
}

}  // namespace

std::string download_folder() {
  if (const gchar* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  const platform::GCharPtr folder{g_build_filename(g_get_home_dir(), "Downloads", nullptr)};
  return folder.get();
}

bool is_page_download(std::string_view uri) {
  const std::string prefix = std::string("blob:") + kAppOrigin + "/";
  return uri.starts_with(prefix);
}

void handle_downloads(WebKitWebContext* context) {
  connect_signal(context, "download-started", on_download_started);
}

}  // namespace tavro::shell
