#include "shell/gtk/printing.h"

#include <glib/gstdio.h>

#include "platform/glib_holders.h"
#include "platform/unique_file.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/signals.h"

namespace tavro::shell {

using platform::adopt;
using platform::GCharPtr;
using platform::GObjectPtr;

namespace {

// The print-to-file printer's proposal: the folder and the base name (GTK
// adds ".pdf" for the PDF format), and the whole address for older readers.
GObjectPtr<GtkPrintSettings> file_settings(const std::string& path) {
  auto settings = adopt(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  const GCharPtr uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
  const GCharPtr folder{g_path_get_dirname(path.c_str())};
  const GCharPtr folder_uri{g_filename_to_uri(folder.get(), nullptr, nullptr)};
  const GCharPtr base{g_path_get_basename(path.c_str())};
  std::string stem = base.get();
  if (stem.ends_with(".pdf")) stem.resize(stem.size() - 4);
  if (uri) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  if (folder_uri) gtk_print_settings_set(settings.get(), "output-dir", folder_uri.get());
  gtk_print_settings_set(settings.get(), "output-basename", stem.c_str());
  return settings;
}

// Takes back the reference handed to the running operation, and drops it.
void release_operation(WebKitPrintOperation* operation, gpointer) { adopt(operation).reset(); }

}  // namespace

std::string pdf_path_for(std::string_view folder, std::string_view name) {
  const std::string_view last = name.substr(name.rfind('/') + 1);  // npos + 1 is 0
  const bool nothing_left =
      last.find_first_not_of('\0') == std::string_view::npos || last == "." || last == "..";
  const std::string file = nothing_left ? "document" : platform::plain_file_name(name);
  return std::string(folder) + "/" + file + ".pdf";
}

void print_page(WebKitWebView* view, GtkWindow* parent, const std::string& name) {
  auto operation = adopt(webkit_print_operation_new(view));
  if (!name.empty()) {
    const std::string folder = download_folder();
    g_mkdir_with_parents(folder.c_str(), 0755);
    webkit_print_operation_set_print_settings(operation.get(),
                                              file_settings(pdf_path_for(folder, name)).get());
  }
  // Printing goes on after the dialog closes; the operation is let go when it ends.
  connect_signal(operation.get(), "finished", release_operation);
  if (webkit_print_operation_run_dialog(operation.get(), parent) !=
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    operation.release();  // the running operation's, until "finished"
}

}  // namespace tavro::shell
