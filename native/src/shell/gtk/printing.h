#pragma once
// Printing a window's page: the GTK print dialog, transient for the window,
// printing the page as its print rules lay it out.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavro::shell {

// Shows the print dialog for the view's page and prints what the user
// chooses there; returns once the dialog is closed.
void print_page(WebKitWebView* view, GtkWindow* parent);

}  // namespace tavro::shell
