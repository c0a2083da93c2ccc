#include "shell/gtk/printing.h"

namespace tavro::shell {

void print_page(WebKitWebView* view, GtkWindow* parent) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  // Printing goes on after the dialog closes; the operation is let go when it ends.
  g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
  if (webkit_print_operation_run_dialog(operation, parent) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    g_object_unref(operation);
}

}  // namespace tavro::shell
