// The web-view application shell on GTK 3 and WebKitGTK 4.1: the event
// loop, windows with one web view each, the app scheme serving the embedded
// page, the command channel and event delivery.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sodium.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/fatal.h"
#include "platform/process.h"
#include "shell/app.h"
#include "shell/asset_server.h"
#include "shell/gtk/menu_bar.h"
#include "shell/gtk/shell_ops.h"
#include "shell/invoke_gate.h"
#include "shell/page_script.h"
#include "shell/task_pool.h"

namespace tavro::shell {
namespace {

constexpr const char* kScheme = "tavro";

std::string random_key() {
  if (sodium_init() < 0) platform::fatal("libsodium failed to start");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool has_argument(const char* flag) {
  for (const auto& a : platform::process_arguments())
    if (a == flag) return true;
  return false;
}

struct WindowEntry {
  std::string label;
  GtkWindow* window = nullptr;
  GtkWidget* box = nullptr;
  GtkWidget* menu_bar = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  // Close-request subscriptions of the page; while any stands, the close
  // button asks the page instead of closing.
  std::map<int64_t, std::string> listeners;
  int close_listeners() const {
    int n = 0;
    for (const auto& [id, event] : listeners) n += event == kCloseRequestedEvent;
    return n;
  }
};

class GtkApp;

struct PendingReply {
  WebKitScriptMessageReply* reply;
};

class GtkApp final : public Application, public AppHandle {
 public:
  GtkApp(Builder&& builder, Context context)
      : builder_(std::move(builder)),
        context_(std::move(context)),
        key_(random_key()),
        pool_(4),
        main_thread_(std::this_thread::get_id()),
        automation_(has_argument("--automation")) {}

  std::expected<void, std::string> init() {
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("cannot open the display");
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 &system_prefers_dark_, nullptr);
    load_icon();
    web_context_ = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(web_context_, kScheme, &GtkApp::on_scheme_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (automation_) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(&GtkApp::on_automation),
                       this);
    }
    if (builder_.menu_provider) {
      auto menu = builder_.menu_provider(*this);
      if (!menu) return std::unexpected(menu.error());
      menu_ = std::move(*menu);
    }
    for (auto& service : builder_.services) {
      auto ok = service->init(*this);
      if (!ok) return ok;
    }
    return {};
  }

  // Application.
  [[noreturn]] void run(RunEventHandler on_run_event) override {
    on_run_event_ = std::move(on_run_event);
    g_idle_add_full(G_PRIORITY_HIGH, &GtkApp::on_first_idle, this, nullptr);
    gtk_main();
    if (on_run_event_) on_run_event_(*this, RunEvent::Exit);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exit_code_);
  }

  // AppHandle.
  Records& records() override { return *builder_.records; }
  const Context& context() const override { return context_; }

  std::vector<std::string> window_labels() override {
    std::vector<std::string> out;
    on_main([&] {
      for (const auto& [label, entry] : windows_) out.push_back(label);
    });
    return out;
  }

  bool has_window(const std::string& label) override {
    bool found = false;
    on_main([&] { found = windows_.count(label) > 0; });
    return found;
  }

  std::optional<std::string> focused_window() override {
    std::optional<std::string> out;
    on_main([&] {
      for (const auto& [label, entry] : windows_)
        if (gtk_window_is_active(entry->window)) out = label;
    });
    return out;
  }

  std::expected<void, std::string> create_window(const WindowConfig& config) override {
    std::expected<void, std::string> result;
    on_main([&] { result = build_window(config); });
    return result;
  }

  void close_window(const std::string& label) override {
    with_window(label, [](WindowEntry& w) {
      // The same road as the close button: a delete event first.
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(w.window))));
      event->any.send_event = TRUE;
      gtk_main_do_event(event);
      gdk_event_free(event);
    });
  }

  void destroy_window(const std::string& label) override {
    with_window(label, [](WindowEntry& w) { gtk_widget_destroy(GTK_WIDGET(w.window)); });
  }

  void focus_window(const std::string& label) override {
    with_window(label, [](WindowEntry& w) {
      gtk_window_deiconify(w.window);
      gtk_window_present(w.window);
    });
  }

  void set_theme(const std::string& /*label*/, Theme theme) override {
    // GTK 3 has one dark preference for the whole application; every window
    // is given the same theme, so setting it once serves each of them.
    on_main([&] {
      const gboolean dark = theme == Theme::Dark    ? TRUE
                            : theme == Theme::Light ? FALSE
                                                    : system_prefers_dark_;
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    });
  }

  void set_zoom(const std::string& label, double zoom) override {
    with_window(label, [zoom](WindowEntry& w) { webkit_web_view_set_zoom_level(w.view, zoom); });
  }

  void set_inner_size(const std::string& label, int width, int height) override {
    with_window(label, [=](WindowEntry& w) {
      int bar = 0;
      if (w.menu_bar) gtk_widget_get_preferred_height(w.menu_bar, nullptr, &bar);
      gtk_window_resize(w.window, width, height + bar);
    });
  }

  void reload(const std::string& label) override {
    with_window(label, [](WindowEntry& w) { webkit_web_view_reload(w.view); });
  }

  void toggle_devtools(const std::string& label) override {
    with_window(label, [](WindowEntry& w) {
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.view);
      if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
    });
  }

  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    // Name and payload travel as arguments of a fixed function body, so no
    // script is ever assembled from text that a file name could contain.
    std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    with_window(label, [event, text = std::move(text)](WindowEntry& w) {
      GVariantBuilder args;
      g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(event.c_str()));
      g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(text.c_str()));
      webkit_web_view_call_async_javascript_function(
          w.view, "const s = window.__TAVRO_SHELL__; if (s) s.deliver(name, payload);", -1,
          g_variant_builder_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  void set_menu(const Menu& menu) override {
    on_main([&] {
      menu_ = menu;
      for (auto& [label, entry] : windows_) install_menu(*entry);
    });
  }

  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

  void post(std::function<void()> work) override {
    auto* boxed = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void post_and_wait(std::function<void()> work) override {
    if (on_main_thread()) {
      work();
      return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    post([&] {
      work();
      done.set_value();
    });
    finished.wait();
  }

  void spawn_task(std::function<void()> work) override { pool_.spawn(std::move(work)); }

  void exit(int code) override {
    exit_code_ = code;
    post([] { gtk_main_quit(); });
  }

  std::expected<std::filesystem::path, std::string> config_dir() override {
    std::filesystem::path dir =
        std::filesystem::path(g_get_user_config_dir()) / context_.identifier;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return std::unexpected(ec.message() + " (os error " + std::to_string(ec.value()) + ")");
    return dir;
  }

 private:
  void on_main(const std::function<void()>& work) {
    if (on_main_thread())
      work();
    else
      post_and_wait(work);
  }

  template <class F>
  void with_window(const std::string& label, F&& work) {
    on_main([&] {
      auto it = windows_.find(label);
      if (it != windows_.end()) work(*it->second);
    });
  }

  void load_icon() {
    if (context_.icon_png.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(context_.icon_png.data()),
                                context_.icon_png.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(icon);
    } else {
      // Without a usable icon the windows simply have none.
      g_clear_error(&error);
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }

  std::expected<void, std::string> build_window(const WindowConfig& config) {
    if (windows_.count(config.label))
      return std::unexpected("a window labelled `" + config.label + "` already exists");
    auto entry = std::make_unique<WindowEntry>();
    entry->label = config.label;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string script = page_script(key_);
    const char* allow[] = {"tavro://localhost/*", nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                           nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    if (automation_) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    entry->view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content,
        "settings", settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    g_object_unref(settings);

    entry->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(entry->window, config.title.c_str());
    entry->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(entry->window), entry->box);
    gtk_widget_set_size_request(GTK_WIDGET(entry->view), config.min_width, config.min_height);
    gtk_box_pack_end(GTK_BOX(entry->box), GTK_WIDGET(entry->view), TRUE, TRUE, 0);

    entry->content = content;
    WindowEntry* raw = entry.get();
    windows_.emplace(config.label, std::move(entry));
    install_menu(*raw);
    int bar = 0;
    if (raw->menu_bar) gtk_widget_get_preferred_height(raw->menu_bar, nullptr, &bar);
    gtk_window_set_default_size(raw->window, config.width, config.height + bar);

    g_object_set_data(G_OBJECT(raw->view), "tavro-app", this);
    g_signal_connect(content, "script-message-with-reply-received::tavro",
                     G_CALLBACK(&GtkApp::on_page_message), raw);
    g_signal_connect(raw->view, "decide-policy", G_CALLBACK(&GtkApp::on_decide_policy), nullptr);
    g_signal_connect(raw->view, "create", G_CALLBACK(&GtkApp::on_create), nullptr);
    g_signal_connect(raw->view, "load-changed", G_CALLBACK(&GtkApp::on_load_changed), raw);
    g_signal_connect(raw->view, "web-process-terminated", G_CALLBACK(&GtkApp::on_web_process_gone),
                     raw);
    g_signal_connect(raw->window, "focus-in-event", G_CALLBACK(&GtkApp::on_focus_in), raw);
    g_signal_connect(raw->window, "delete-event", G_CALLBACK(&GtkApp::on_delete), raw);
    g_signal_connect(raw->window, "destroy", G_CALLBACK(&GtkApp::on_destroy), raw);
    g_object_set_data(G_OBJECT(raw->window), "tavro-app", this);

    const std::string uri = std::string(kAppOrigin) + "/" + config.page;
    webkit_web_view_load_uri(raw->view, uri.c_str());
    gtk_widget_show_all(GTK_WIDGET(raw->window));
    gtk_widget_grab_focus(GTK_WIDGET(raw->view));
    return {};
  }

  void install_menu(WindowEntry& w) {
    if (w.menu_bar) {
      gtk_widget_destroy(w.menu_bar);
      w.menu_bar = nullptr;
    }
    if (menu_.submenus.empty()) return;
    w.menu_bar = build_menu_bar(menu_, w.window, w.view, [this](const std::string& id) {
      if (builder_.menu_handler) builder_.menu_handler(*this, id);
    });
    gtk_box_pack_start(GTK_BOX(w.box), w.menu_bar, FALSE, FALSE, 0);
    gtk_widget_show_all(w.menu_bar);
  }

  static GtkApp* app_of(gpointer object) {
    return static_cast<GtkApp*>(g_object_get_data(G_OBJECT(object), "tavro-app"));
  }

  // --- the app scheme -------------------------------------------------------

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    const bool ours = parsed && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0;
    std::string path = parsed ? g_uri_get_path(parsed) : "";
    if (parsed) g_uri_unref(parsed);
    std::optional<ServedAsset> served;
    if (ours && self->context_.assets)
      served = serve_asset(*self->context_.assets, self->context_.csp, path);
    if (!served) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* bytes = new std::string(std::move(served->bytes));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {});
    g_object_set_data_full(G_OBJECT(stream), "bytes", bytes,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
    webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
    if (served->csp)
      soup_message_headers_append(headers, "Content-Security-Policy", served->csp->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // --- the command channel --------------------------------------------------

  static gboolean on_page_message(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) {
    auto* w = static_cast<WindowEntry*>(data);
    GtkApp* self = app_of(w->view);
    gchar* json = jsc_value_to_json(value, 0);
    const char* uri = webkit_web_view_get_uri(w->view);
    auto call = read_page_call(json ? json : "", self->key_, uri ? uri : "");
    g_free(json);

    webkit_script_message_reply_ref(reply);
    JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    Responder responder([self, reply, js](Answer answer) {
      std::string text;
      if (answer.ok && !answer.value_text.empty()) {
        constexpr std::string_view kOpen = R"({"ok":true,"value":)";
        text.reserve(kOpen.size() + answer.value_text.size() + 1);
        text.append(kOpen).append(answer.value_text).append("}");
      } else {
        // Built key by key: an initializer list would copy a large answer.
        Json envelope = Json::object();
        envelope.get_ref<Json::object_t&>().reserve(2);
        envelope["ok"] = answer.ok;
        if (answer.ok)
          envelope["value"] = std::move(answer.value);
        else
          envelope["error"] = std::move(answer.error);
        text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
      }
      self->on_main([&] {
        JSCValue* result = jsc_value_new_from_json(js, text.c_str());
        webkit_script_message_reply_return_value(reply, result);
        g_object_unref(result);
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
      });
    });
    if (!call) {
      responder.reject(call.error());
      return TRUE;
    }
    Request request{std::move(call->command), std::move(call->args), w->label, responder};
    self->dispatch(*w, request);
    return TRUE;
  }

  void dispatch(WindowEntry& w, Request& request) {
    if (request.command.starts_with(kShellPrefix)) {
      if (!window_may_use_shell(w.label)) {
        request.responder.reject(request.command + " not allowed on window `" + w.label + "`");
        return;
      }
      ShellOps ops{
          .listen = [&](const std::string& event, int64_t id) { w.listeners[id] = event; },
          .unlisten = [&](int64_t id) { w.listeners.erase(id); },
          .close =
              [this, label = w.label] {
                // Answer first; the close then runs outside the page's call,
                // since it may destroy the web view that made it.
                post([this, label] { close_window(label); });
              },
          .destroy =
              [this, label = w.label] {
                // Answer first, destroy afterwards.
                post([this, label] { destroy_window(label); });
              },
          .set_title =
              [&](const std::string& title) { gtk_window_set_title(w.window, title.c_str()); },
          .start_dragging = [&] { begin_move_drag(w); },
          .toggle_maximize =
              [&] {
                if (gtk_window_is_maximized(w.window))
                  gtk_window_unmaximize(w.window);
                else
                  gtk_window_maximize(w.window);
              },
          .dialog =
              [this, &w](DialogRequest dialog, Responder responder) {
                run_dialog(process_dialog_ui(automation_), w.window, std::move(dialog),
                           [responder](Json answer) { responder.resolve(std::move(answer)); });
              },
      };
      run_shell_op(ops, request);
      return;
    }
    const bool handled = builder_.invoke_handler && builder_.invoke_handler(*this, request);
    if (!handled) request.responder.reject("Command " + request.command + " not found");
  }

  static void begin_move_drag(WindowEntry& w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w.window, 1, x, y, gtk_get_current_event_time());
  }

  // --- navigation -----------------------------------------------------------

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* req = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(req);
      const std::string origin = std::string(kAppOrigin) + "/";
      if (!uri || std::string_view(uri).substr(0, origin.size()) != origin) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // A page that reloads starts without subscriptions; a broken page can
    // never keep its window from closing.
    if (event == WEBKIT_LOAD_STARTED) static_cast<WindowEntry*>(data)->listeners.clear();
  }

  static void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer data) {
    static_cast<WindowEntry*>(data)->listeners.clear();
  }

  // --- window events --------------------------------------------------------

  static gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer data) {
    GtkApp* self = app_of(widget);
    auto* w = static_cast<WindowEntry*>(data);
    if (self->builder_.window_handler)
      self->builder_.window_handler(*self, w->label, WindowEvent::Focused);
    return FALSE;
  }

  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    GtkApp* self = app_of(widget);
    auto* w = static_cast<WindowEntry*>(data);
    const std::string label = w->label;
    if (self->builder_.window_handler)
      self->builder_.window_handler(*self, label, WindowEvent::CloseRequested);
    auto it = self->windows_.find(label);
    if (it == self->windows_.end()) return TRUE;
    if (it->second->close_listeners() > 0) {
      self->emit_to(label, kCloseRequestedEvent, nullptr);
      return TRUE;
    }
    return FALSE;
  }

  static void on_destroy(GtkWidget* widget, gpointer data) {
    GtkApp* self = app_of(widget);
    auto* w = static_cast<WindowEntry*>(data);
    const std::string label = w->label;
    // Nothing may reach this entry once it is gone.
    g_signal_handlers_disconnect_by_data(w->content, w);
    g_signal_handlers_disconnect_by_data(w->view, w);
    g_object_unref(w->content);
    auto node = self->windows_.extract(label);
    if (self->builder_.window_handler)
      self->builder_.window_handler(*self, label, WindowEvent::Destroyed);
    if (self->windows_.empty() && !self->exiting_) {
      self->exiting_ = true;
      if (self->on_run_event_) self->on_run_event_(*self, RunEvent::ExitRequested);
      gtk_main_quit();
    }
  }

  // --- start-up -------------------------------------------------------------

  static gboolean on_first_idle(gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto built = self->build_window(self->context_.window);
    if (!built) platform::fatal("Failed to setup app: " + built.error());
    if (self->builder_.setup) self->builder_.setup(*self);
    if (self->on_run_event_) self->on_run_event_(*self, RunEvent::Ready);
    return G_SOURCE_REMOVE;
  }

  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto it = self->windows_.find("main");
    if (it == self->windows_.end() && !self->windows_.empty()) it = self->windows_.begin();
    return it == self->windows_.end() ? nullptr : it->second->view;
  }

  static void on_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Tavro");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkApp::on_create_automation_view),
                     data);
  }

  Builder builder_;
  Context context_;
  const std::string key_;
  TaskPool pool_;
  const std::thread::id main_thread_;
  const bool automation_;
  WebKitWebContext* web_context_ = nullptr;
  gboolean system_prefers_dark_ = FALSE;
  Menu menu_;
  std::map<std::string, std::unique_ptr<WindowEntry>> windows_;
  RunEventHandler on_run_event_;
  std::atomic<int> exit_code_{0};
  bool exiting_ = false;
};

}  // namespace

std::expected<std::unique_ptr<Application>, std::string> Builder::build(Context context) {
  auto app = std::make_unique<GtkApp>(std::move(*this), std::move(context));
  auto ok = app->init();
  if (!ok) return std::unexpected(ok.error());
  return app;
}

}  // namespace tavro::shell
