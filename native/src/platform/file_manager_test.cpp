// Showing items through the desktop's file-manager service on a private
// session bus.
#include "platform/file_manager.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/glib_holders.h"
#include "support/child.h"

namespace tavro::platform {
namespace {

using tavro::testing::in_child;
using tavro::testing::say;

// Runs the asynchronous show request against a private bus daemon, once with a service answering
// under the file manager's name and once without. Each test works in a child process, because the
// code under test keeps its bus connection for the life of the process. The daemon is started
// before the request, whose callback arrives only while the test turns the default main context.
// The child reports its outcome as text lines, which the parent compares.
constexpr const char* kFileManagerXml = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)";

// A stand-in file manager: owns the service's name on the bus at `address`
// and keeps the items each ShowItems call asks for.
void serve_file_manager(const char* address, std::vector<std::string>& received) {
  // A connection apart from the shared session one, so the request really crosses the daemon. The
  // message-bus flag makes it say Hello, without which the daemon would not accept its name
  // request.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(connection, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* into = static_cast<std::vector<std::string>*>(data);
        GVariantIter* uris = nullptr;
        const gchar* uri = nullptr;
        // The strings are borrowed from the parameters, so each is copied into the vector; only
        // the iterator needs freeing.
        g_variant_get(parameters, "(as&s)", &uris, nullptr);
        const GVariantIterPtr held{uris};
        while (g_variant_iter_loop(uris, "&s", &uri)) into->push_back(uri);
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr,
      nullptr,
      {}};
  // The object is registered before the name is claimed, so a caller that finds the owner also
  // finds the method. An id of 0 means failure.
  ASSERT_NE(
      g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                        node->interfaces[0], &vtable, &received, nullptr, nullptr),
      0u);
  // Waiting for the reply settles the name request before the test asks NameHasOwner.
  const GVariantPtr reply{g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)};
  ASSERT_NE(reply, nullptr);
}

TEST(ShowItems, ReachTheFileManagerOnTheSessionBus) {
  const auto child = in_child([](int out) {
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);  // a private bus daemon, set as the session bus
    std::vector<std::string> received;
    serve_file_manager(g_test_dbus_get_bus_address(bus), received);

    std::optional<bool> shown;
    show_items_over_dbus({"file:///n/a%20b.md"}, [&](bool s) { shown = s; });
    while (!shown) g_main_context_iteration(nullptr, TRUE);
    // True means only that the call was sent, so the loop below runs on until the handler has
    // stored the item.
    say(out, *shown ? "shown" : "not shown");
    while (*shown && received.empty()) g_main_context_iteration(nullptr, TRUE);
    for (const auto& uri : received) say(out, uri);
    g_test_dbus_stop(bus);  // the program keeps its bus connection: not torn down
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.lines, "shown\nfile:///n/a%20b.md\n");
}

// NameHasOwner says no and the activatable names lack the service, so the callback gets false.
TEST(ShowItems, NoServiceOnTheBusIsNotShown) {
  const auto child = in_child([](int out) {
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);
    std::optional<bool> shown;
    show_items_over_dbus({"file:///n/a.md"}, [&](bool s) { shown = s; });
    while (!shown) g_main_context_iteration(nullptr, TRUE);
    say(out, *shown ? "shown" : "not shown");
    g_test_dbus_stop(bus);  // the program keeps its bus connection: not torn down
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.lines, "not shown\n");
}

}  // namespace
}  // namespace tavro::platform
