#include "shell/gtk/window.h"

#include "shell/gtk/command_channel.h"
#include "shell/gtk/context_menu.h"
#include "shell/gtk/menu_bar.h"
#include "shell/gtk/signals.h"
#include "shell/page_script.h"

namespace tavro::shell {
namespace {

// Whether the key would run one of the window's menu accelerators: the key's
// own symbol (as printed on it, without the modifiers) with the modifiers held.
bool runs_accelerator(GtkWindow* window, const GdkEventKey* event) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(GTK_WIDGET(window)));
  guint plain = 0;
  if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0),
                                           event->group, &plain, nullptr, nullptr, nullptr))
    return false;
  const auto held = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
  for (GSList* group = gtk_accel_groups_from_object(G_OBJECT(window)); group; group = group->next) {
    guint found = 0;
    gtk_accel_group_query(GTK_ACCEL_GROUP(group->data), gdk_keyval_to_lower(plain), held, &found);
    if (found > 0) return true;
  }
  return false;
}

// Scrolling boxes inside the page (the editor's scroller) scroll on the web
// process's main thread, drawn into the page's own layer, instead of each
// being a composited layer of its own: such a layer is as tall as the whole
// note and kept, with its tiles, beside the page's, which cost the page's
// process about 25 MB with a 1 MB note and its diagrams drawn. The page
// itself still scrolls and composites as before. A WebKit without the
// feature is left as it is.
void scroll_boxes_in_page_layer(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); i++) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "AsyncOverflowScrolling") == 0)
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

// While the web view has the focus, a key that would run a menu accelerator
// goes to the page first. The web view passes keys on to its page one after
// another, in the background, and hands back those the page leaves alone;
// run at once, the accelerator would act before the keys typed ahead of it
// had reached the page (a save without the last letters typed). A key handed
// back passes the web view (which lets it through this time) and then runs
// the accelerator. Every other key keeps GTK's order: mnemonics, the menu
// bar's F10, accelerators, then the focused widget.
gboolean page_keys_first(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  GtkWidget* focus = gtk_window_get_focus(window);
  if (!focus || !WEBKIT_IS_WEB_VIEW(focus) || !runs_accelerator(window, event)) return FALSE;
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  // Not the window's handler: it would give the key to the web view again.
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
}

}  // namespace

bool AppWindow::page_handles_close() const { return page_listens_for(kCloseRequestedEvent); }

bool AppWindow::page_listens_for(const std::string& event) const {
  for (const auto& [id, name] : listeners)
    if (name == event) return true;
  return false;
}

void AppWindow::send_event(const std::string& event, std::string payload_json) {
  if (page_listens_for(event)) {
    deliver_event(*this, event, payload_json);
    return;
  }
  if (held_events.size() == kHeldEvents) held_events.erase(held_events.begin());
  held_events.emplace_back(event, std::move(payload_json));
}

void AppWindow::listen(int64_t id, const std::string& event) {
  listeners[id] = event;
  // The page's handler is in place before it asks to listen, so what was
  // held reaches it now, in the order it was sent.
  std::erase_if(held_events, [&](const auto& held) {
    if (held.first != event) return false;
    deliver_event(*this, held.first, held.second);
    return true;
  });
}

void AppWindow::forget_page() {
  listeners.clear();
  held_events.clear();
}

std::unique_ptr<AppWindow> make_window(const WindowConfig& config, const WebViewSetup& setup) {
  auto w = std::make_unique<AppWindow>();
  w->label = config.label;

  w->content = platform::adopt(webkit_user_content_manager_new());
  const std::string allowed = std::string(kAppOrigin) + "/*";
  const char* allow[] = {allowed.c_str(), nullptr};
  const platform::Held<WebKitUserScript, webkit_user_script_unref> user_script{
      webkit_user_script_new(setup.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr)};
  webkit_user_content_manager_add_script(w->content.get(), user_script.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(w->content.get(),
                                                                         kMessageHandler, nullptr);

  const auto settings = platform::adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), setup.developer_tools);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
  if (setup.automation)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
  scroll_boxes_in_page_layer(settings.get());

  w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup.context,
                                         "user-content-manager", w->content.get(), "settings",
                                         settings.get(), "is-controlled-by-automation",
                                         setup.automation ? TRUE : FALSE, nullptr));
  filter_context_menu(w->view);

  w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(w->window, config.title.c_str());
  connect_signal(GTK_WIDGET(w->window), "key-press-event", page_keys_first);
  w->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(w->window), w->box);
  gtk_widget_set_size_request(GTK_WIDGET(w->view), config.min_width, config.min_height);
  gtk_box_pack_end(GTK_BOX(w->box), GTK_WIDGET(w->view), TRUE, TRUE, 0);
  return w;
}

void install_menu_bar(AppWindow& w, const Menu& menu,
                      std::function<void(const std::string& id)> on_item) {
  if (w.menu_bar) {
    gtk_widget_destroy(w.menu_bar);
    w.menu_bar = nullptr;
  }
  if (menu.submenus.empty()) return;
  w.menu_bar = build_menu_bar(menu, w.window, w.view, std::move(on_item));
  gtk_box_pack_start(GTK_BOX(w.box), w.menu_bar, FALSE, FALSE, 0);
  gtk_widget_show_all(w.menu_bar);
}

int menu_bar_height(const AppWindow& w) {
  int height = 0;
  if (w.menu_bar) gtk_widget_get_preferred_height(w.menu_bar, nullptr, &height);
  return height;
}

void send_delete_event(AppWindow& w) {
  // Freeing the event releases the window reference too.
  const platform::Held<GdkEvent, gdk_event_free> event{gdk_event_new(GDK_DELETE)};
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(w.window))));
  event->any.send_event = TRUE;
  gtk_main_do_event(event.get());
}

void set_inner_size(AppWindow& w, int width, int height) {
  gtk_window_resize(w.window, width, height + menu_bar_height(w));
}

void begin_move_drag(AppWindow& w) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(w.window, 1, x, y, gtk_get_current_event_time());
}

void toggle_maximize(AppWindow& w) {
  if (gtk_window_is_maximized(w.window))
    gtk_window_unmaximize(w.window);
  else
    gtk_window_maximize(w.window);
}

void toggle_devtools(AppWindow& w) {
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(w.view))) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.view);
  if (webkit_web_inspector_get_web_view(inspector))
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
}

void set_developer_tools(AppWindow& w, bool enabled) {
  WebKitSettings* settings = webkit_web_view_get_settings(w.view);
  if (!enabled) webkit_web_inspector_close(webkit_web_view_get_inspector(w.view));
  webkit_settings_set_enable_developer_extras(settings, enabled);
}

}  // namespace tavro::shell
