#pragma once
// A window with its one web view: the GTK window, a box holding the menu bar
// above the web view, the page's event subscriptions and the events held
// for a page that does not listen for them yet.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/glib_holders.h"
#include "shell/context.h"
#include "shell/menu.h"

namespace tavro::shell {

// The event a page listens to in order to handle its window's close button.
inline constexpr const char* kCloseRequestedEvent = "tavro://close-requested";
inline constexpr std::size_t kHeldEvents = 16;

struct AppWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK until destroyed
  GtkWidget* box = nullptr;
  GtkWidget* menu_bar = nullptr;
  WebKitWebView* view = nullptr;
  platform::GObjectPtr<WebKitUserContentManager> content;
  // The page's event subscriptions by id; while any is for the close
  // request, the close button asks the page instead of closing.
  std::map<int64_t, std::string> listeners;
  // Events sent before the page listened for them (a menu key pressed while
  // the page still starts), oldest first; handed over when it first listens
  // for their name, dropped when a new page loads. At most kHeldEvents.
  std::vector<std::pair<std::string, std::string>> held_events;

  bool page_handles_close() const;
  bool page_listens_for(const std::string& event) const;
  // Delivers the event now if the page listens for it, else holds it.
  void send_event(const std::string& event, std::string payload_json);
  // Delivers what was held for the event the page now listens for.
  void listen(int64_t id, const std::string& event);
  // A new page, or none: its subscriptions and what was held for it go.
  void forget_page();
};

// What every web view is made with.
struct WebViewSetup {
  WebKitWebContext* context = nullptr;
  std::string page_script;       // injected at document start, app origin only
  bool automation = false;       // controlled by a WebDriver session
  bool developer_tools = false;  // the web inspector and its right-click item
};

// Builds the window and its web view, sized as configured (the size is the
// web view's; the menu bar is added on top). Nothing is shown or loaded yet.
std::unique_ptr<AppWindow> make_window(const WindowConfig& config, const WebViewSetup& setup);

// Replaces the window's menu bar with one for menu (none for an empty menu).
void install_menu_bar(AppWindow& w, const Menu& menu,
                      std::function<void(const std::string& id)> on_item);

// The height the menu bar adds above the web view.
int menu_bar_height(const AppWindow& w);

// The same road as the close button: a delete event first.
void send_delete_event(AppWindow& w);

void set_inner_size(AppWindow& w, int width, int height);
void begin_move_drag(AppWindow& w);
void toggle_maximize(AppWindow& w);
// Opens the web inspector, or closes it when open; nothing while the
// developer tools are off.
void toggle_devtools(AppWindow& w);
// Turns the web inspector and its right-click item on or off; off closes it.
void set_developer_tools(AppWindow& w, bool enabled);

}  // namespace tavro::shell
