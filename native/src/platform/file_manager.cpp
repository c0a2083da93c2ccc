#include "platform/file_manager.h"

#include <gio/gio.h>

#include <mutex>

namespace tavro::platform {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr int kBusTimeoutMs = 2000;

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Asks the bus daemon itself, which answers at once.
GVariant* ask_bus(GDBusConnection* bus, const char* method, GVariant* parameters,
                  const GVariantType* reply_type) {
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, parameters, reply_type,
                                     G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
}

bool service_available(GDBusConnection* bus) {
  if (GVariant* owned =
          ask_bus(bus, "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"))) {
    gboolean has_owner = FALSE;
    g_variant_get(owned, "(b)", &has_owner);
    g_variant_unref(owned);
    if (has_owner) return true;
  }
  bool activatable = false;
  if (GVariant* names = ask_bus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &name)) {
      if (g_strcmp0(name, kService) == 0) activatable = true;
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
  }
  return activatable;
}

// The session bus, opened once and kept for the life of the process, so
// that a call sent without waiting is still flushed after we return.
GDBusConnection* session_bus() {
  static std::mutex mutex;
  static GDBusConnection* bus = nullptr;
  std::lock_guard lock(mutex);
  if (!bus) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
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

bool show_items_over_dbus(const std::vector<std::string>& uris) {
  GDBusConnection* bus = session_bus();
  if (!bus || !service_available(bus)) return false;
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const auto& uri : uris) g_variant_builder_add(&items, "s", uri.c_str());
  // Without a callback the call goes out flagged as expecting no reply: the
  // file manager is started if need be and nothing waits for it.
  g_dbus_connection_call(bus, kService, "/org/freedesktop/FileManager1", kService, "ShowItems",
                         g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
  return true;
}

}  // namespace tavro::platform
