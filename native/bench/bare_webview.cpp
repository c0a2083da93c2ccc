// The floor Tavro's start-up and memory are measured against: a bare GTK
// window with one web view showing a static page from a custom scheme. The
// page's script posts one message once it runs; a line then goes to
// descriptor 3.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

// The page pulls its script from the same scheme, so one load goes through serve twice: first for
// the page, then for /app.js.
const char* const kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>Bare</title>"
    "<script src=\"bare://localhost/app.js\"></script></head>"
    "<body><div id=root>Bare page</div></body></html>";
const char* const kScript = "window.webkit.messageHandlers.bare.postMessage('ready');";

// Only the path "/app.js" gets the script; every other path, a null one included, gets the page.
void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const bool script = path && std::strcmp(path, "/app.js") == 0;
  const char* body = script ? kScript : kPage;
  // The stream borrows the bytes without copying them; no free function is needed because both
  // bodies are string constants that last as long as the process.
  GInputStream* stream = g_memory_input_stream_new_from_data(body, std::strlen(body), nullptr);
  webkit_uri_scheme_request_finish(request, stream, std::strlen(body),
                                   script ? "text/javascript" : "text/html");
  g_object_unref(stream);
}

void on_message(WebKitUserContentManager*, JSCValue*, gpointer) {
  static bool seen = false;
  if (seen) return;
  seen = true;
  const char line[] = "first-command ready\n";
  // The - 1 leaves out the terminating NUL. The result is dropped, so a run with descriptor 3
  // closed carries on without the line.
  [[maybe_unused]] auto n = ::write(3, line, sizeof line - 1);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bare");
  // The detail after "::" must match the name registered above and the one kScript posts to, or
  // on_message is never called.
  g_signal_connect(content, "script-message-received::bare", G_CALLBACK(on_message), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 680);
  // Both properties can be set only at construction, hence g_object_new with the context that
  // knows the scheme.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  // Closing the window is what ends gtk_main; the message alone leaves the process running.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
