#pragma once
// Printing a window's page: the GTK print dialog, transient for the window,
// printing the page as its print rules lay it out. Printing to a file
// proposes "<name>.pdf" in the user's download folder.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tavro::shell {

// The file proposed for printing `name` to PDF: "<name>.pdf" in `folder`,
// the name kept to one file name ("document" when nothing is left of it).
std::string pdf_path_for(std::string_view folder, std::string_view name);

// Shows the print dialog for the view's page and prints what the user
// chooses there; returns once the dialog is closed. With a name, printing
// to a file proposes `pdf_path_for(download folder, name)`.
void print_page(WebKitWebView* view, GtkWindow* parent, const std::string& name);

}  // namespace tavro::shell
