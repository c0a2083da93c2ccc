#include "platform/file_manager.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "platform/glib_holders.h"

namespace tavro::platform {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
// How long the bus may take, in all, to tell whether the service is there.
constexpr guint kBusTimeoutMs = 2000;

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The session bus once reached, kept for the life of the process so that a
// call sent without waiting for its reply is still flushed after we return.
// Touched only on the main context's thread.
GObjectPtr<GDBusConnection> kept_bus;

// One request to show items, from the first step to its one answer. Each
// pending callback holds a reference; the first outcome wins and later ones
// (a reply after the time-out, the time-out after a reply) change nothing.
struct ShowRequest {
  std::vector<std::string> uris;
  std::function<void(bool)> done;
  const GObjectPtr<GCancellable> cancel = adopt(g_cancellable_new());
  GSourcePtr timer;
  bool finished = false;

  ~ShowRequest() {
    if (timer) g_source_destroy(timer.get());
  }
};
using Request = std::shared_ptr<ShowRequest>;

void finish(const Request& request, bool shown) {
  if (request->finished) return;
  request->finished = true;
  g_cancellable_cancel(request->cancel.get());  // nothing else is waited for
  if (request->timer) g_source_destroy(request->timer.get());
  if (request->done) request->done(shown);
}

// A reference for a GLib callback, taken back (and released) in it.
gpointer hold(const Request& request) { return new Request(request); }
Request take(gpointer data) {
  Request* held = static_cast<Request*>(data);
  Request request = std::move(*held);
  delete held;
  return request;
}

void send_show_items(const Request& request) {
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& uri : request->uris) g_variant_builder_add(&items, "s", uri.c_str());
  // Without a callback the call goes out flagged as expecting no reply: the
  // file manager is started if need be and nothing waits for it.
  g_dbus_connection_call(kept_bus.get(), kService, "/org/freedesktop/FileManager1", kService,
                         "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  finish(request, true);
}

// Asks the bus daemon itself.
void ask_bus(const Request& request, const char* method, GVariant* parameters,
             const GVariantType* reply_type, GAsyncReadyCallback answered) {
  g_dbus_connection_call(kept_bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", method, parameters, reply_type,
                         G_DBUS_CALL_FLAGS_NONE, static_cast<int>(kBusTimeoutMs),
                         request->cancel.get(), answered, hold(request));
}

void on_activatable_names(GObject* source, GAsyncResult* result, gpointer data) {
  const Request request = take(data);
  const GVariantPtr names{
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)};
  bool activatable = false;
  if (names) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names.get(), "(as)", &iter);
    const GVariantIterPtr held{iter};
    while (g_variant_iter_loop(iter, "&s", &name))
      if (g_strcmp0(name, kService) == 0) activatable = true;
  }
  if (request->finished) return;
  if (activatable) return send_show_items(request);
  finish(request, false);
}

void on_has_owner(GObject* source, GAsyncResult* result, gpointer data) {
  const Request request = take(data);
  const GVariantPtr owned{
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)};
  gboolean has_owner = FALSE;
  if (owned) g_variant_get(owned.get(), "(b)", &has_owner);
  if (request->finished) return;
  if (has_owner) return send_show_items(request);
  // Not running: it may still be started on demand.
  ask_bus(request, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), on_activatable_names);
}

void ask_for_service(const Request& request) {
  ask_bus(request, "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"),
          on_has_owner);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  const Request request = take(data);
  auto bus = adopt(g_bus_get_finish(result, nullptr));
  if (bus && !kept_bus) {
    kept_bus = std::move(bus);
    // A session bus that goes away must not take the program with it.
    g_dbus_connection_set_exit_on_close(kept_bus.get(), FALSE);
  }
  if (request->finished) return;
  if (!kept_bus) return finish(request, false);
  ask_for_service(request);
}

gboolean on_time_out(gpointer data) {
  finish(*static_cast<Request*>(data), false);
  return G_SOURCE_REMOVE;
}

}  // namespace

std::string file_uri(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : absolute_path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || is_unreserved(c)) {
      uri.push_back(ch);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 0xF]);
    }
  }
  return uri;
}

void show_items_over_dbus(const std::vector<std::string>& uris, std::function<void(bool)> done) {
  auto request = std::make_shared<ShowRequest>();
  request->uris = uris;
  request->done = std::move(done);
  const GMainContextPtr context{g_main_context_ref_thread_default()};
  request->timer.reset(g_timeout_source_new(kBusTimeoutMs));
  g_source_set_callback(request->timer.get(), on_time_out, hold(request),
                        [](gpointer data) { delete static_cast<Request*>(data); });
  g_source_attach(request->timer.get(), context.get());
  if (kept_bus && g_dbus_connection_is_closed(kept_bus.get())) kept_bus.reset();
  if (kept_bus) return ask_for_service(request);
  g_bus_get(G_BUS_TYPE_SESSION, request->cancel.get(), on_bus, hold(request));
}

}  // namespace tavro::platform
