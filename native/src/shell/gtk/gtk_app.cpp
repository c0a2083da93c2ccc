// The web-view application shell on GTK 3 and WebKitGTK 4.1: the
// application and its event loop, and the windows it keeps by label. The
// concepts it is built from each have a file of their own: a window with its
// web view (window), the app scheme (app_scheme), the command channel
// (command_channel), navigation (navigation), files dropped from other
// programs (drop), automation (automation), the theme (theme) and the
// windows' icon (window_icon).
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "platform/fatal.h"
#include "platform/process.h"
#include "shell/app.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/command_channel.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/drop.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/printing.h"
#include "shell/gtk/scripted_dialogs.h"
#include "shell/gtk/shell_ops.h"
#include "shell/gtk/signals.h"
#include "shell/gtk/theme.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_icon.h"
#include "shell/invoke_gate.h"
#include "shell/page_script.h"
#include "shell/task_pool.h"
#include "shell/updater/page_ops.h"

namespace tavro::shell {
namespace {

// Workers for the commands that run as tasks. Each holds its worker until it
// ends, and the longest wait on the network or on another program (an
// update's check and download, xdg-mime); four let those run at once and
// still leave a worker for a settings save, which a window's call waits on.
// The tasks are few and short-lived otherwise, so more would sit idle.
constexpr unsigned kTaskWorkers = 4;

class GtkApp final : public Application, public AppHandle {
 public:
  GtkApp(Builder&& builder, Context context)
      : builder_(std::move(builder)),
        context_(std::move(context)),
        pool_(kTaskWorkers),
        automation_(context_.automation),
        dialogs_(context_.dialog_script.empty() ? native_dialog_ui()
                                                : scripted_dialog_ui(context_.dialog_script)),
        channel_(new_channel_key(), main_,
                 [this](AppWindow& w, Request& request) { dispatch(w, request); }),
        view_for_session_([this] { return automation_view(); }) {}

  std::expected<void, std::string> init() {
    // The web processes paint the page's layers on the CPU, not through GL:
    // with a software GL driver (a machine without a GPU, or a virtual
    // display) GPU painting kept per-thread caches and textures that cost the
    // page's process about 40 MB more with a 1 MB note and a diagram drawn,
    // and typing beside drawn tables and diagrams was slower. Set first, while
    // the program has no other thread to read the environment, and inherited
    // by every process the web context starts; a value of the user's own is
    // kept.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    // The menu is plain data and the services start before the display, the
    // single-instance service first: a copy that hands its paths over ends
    // there, before GTK or WebKit have cost it anything.
    if (builder_.menu_provider) {
      auto menu = builder_.menu_provider(*this);
      if (!menu) return std::unexpected(menu.error());
      menu_ = std::move(*menu);
    }
    for (auto& service : builder_.services) {
      auto ok = service->init(*this);
      if (!ok) return ok;
    }
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("cannot open the display");
    theme_.read_desktop();
    web_context_ = webkit_web_context_get_default();
    register_app_scheme(web_context_, context_);
    handle_downloads(web_context_);
    if (automation_) allow_automation(web_context_, view_for_session_);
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
  Registry& registry() override { return *builder_.registry; }
  const Context& context() const override { return context_; }

  std::vector<std::string> window_labels() override {
    std::vector<std::string> out;
    main_.run([&] {
      for (const auto& [label, w] : windows_) out.push_back(label);
    });
    return out;
  }

  bool has_window(const std::string& label) override {
    bool found = false;
    main_.run([&] { found = windows_.count(label) > 0; });
    return found;
  }

  std::optional<std::string> focused_window() override {
    std::optional<std::string> out;
    main_.run([&] {
      for (const auto& [label, w] : windows_)
        if (gtk_window_is_active(w->window)) out = label;
    });
    return out;
  }

  std::expected<void, std::string> create_window(const WindowConfig& config) override {
    std::expected<void, std::string> result;
    main_.run([&] { result = open_window(config); });
    return result;
  }

  void close_window(const std::string& label) override { with_window(label, send_delete_event); }

  void destroy_window(const std::string& label) override {
    with_window(label, [](AppWindow& w) { gtk_widget_destroy(GTK_WIDGET(w.window)); });
  }

  void focus_window(const std::string& label) override {
    with_window(label, [this](AppWindow& w) {
      use_activation_token(w);
      gtk_window_deiconify(w.window);
      gtk_window_present(w.window);
    });
  }

  void set_activation_token(const std::string& token) override {
    main_.run([&] { activation_token_ = token; });
  }

  void set_theme(const std::string& /*label*/, Theme theme) override {
    main_.run([&] { theme_.apply(theme); });
  }

  void set_zoom(const std::string& label, double zoom) override {
    with_window(label, [zoom](AppWindow& w) { webkit_web_view_set_zoom_level(w.view, zoom); });
  }

  void set_inner_size(const std::string& label, int width, int height) override {
    with_window(label, [=](AppWindow& w) { shell::set_inner_size(w, width, height); });
  }

  void reload(const std::string& label) override {
    with_window(label, [](AppWindow& w) { webkit_web_view_reload(w.view); });
  }

  void toggle_devtools(const std::string& label) override {
    with_window(label, shell::toggle_devtools);
  }

  void set_developer_tools(bool enabled) override {
    main_.run([&] {
      developer_tools_ = enabled;
      for (auto& [label, w] : windows_) shell::set_developer_tools(*w, enabled);
    });
  }

  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    with_window(label, [&](AppWindow& w) { w.send_event(event, std::move(text)); });
  }

  void set_menu(const Menu& menu) override {
    main_.run([&] {
      menu_ = menu;
      for (auto& [label, w] : windows_) install_menu(*w);
    });
  }

  bool on_main_thread() const override { return main_.is_current(); }
  void post(std::function<void()> work) override { post_to_main(std::move(work)); }
  void post_and_wait(std::function<void()> work) override { main_.run(work); }
  void spawn_task(std::function<void()> work) override { pool_.spawn(std::move(work)); }

  void exit(int code) override {
    exit_code_ = code;
    post_to_main([] { gtk_main_quit(); });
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
  template <class F>
  void with_window(const std::string& label, F&& work) {
    main_.run([&] {
      auto it = windows_.find(label);
      if (it != windows_.end()) work(*it->second);
    });
  }

  static GtkApp* app_of(GtkWidget* widget) {
    return static_cast<GtkApp*>(g_object_get_data(G_OBJECT(widget), "tavro-app"));
  }

  std::expected<void, std::string> open_window(const WindowConfig& config) {
    if (windows_.count(config.label))
      return std::unexpected("a window labelled `" + config.label + "` already exists");
    const WebViewSetup setup{web_context_, page_script(channel_.key()), automation_,
                             developer_tools_};
    AppWindow& w = *windows_.emplace(config.label, make_window(config, setup)).first->second;
    channel_.connect(w);
    guard_navigation(w);
    take_dropped_files(w);
    // The page starts loading first: its web process starts while the rest
    // of the window is built.
    const std::string uri = std::string(kAppOrigin) + "/" + config.page;
    webkit_web_view_load_uri(w.view, uri.c_str());

    install_menu(w);
    gtk_window_set_default_size(w.window, config.width, config.height + menu_bar_height(w));
    g_object_set_data(G_OBJECT(w.window), "tavro-app", this);
    connect_signal(GTK_WIDGET(w.window), "focus-in-event", &GtkApp::on_focus_in, &w);
    connect_signal(GTK_WIDGET(w.window), "delete-event", &GtkApp::on_delete, &w);
    connect_signal(GTK_WIDGET(w.window), "destroy", &GtkApp::on_destroy, &w);

    use_activation_token(w);
    gtk_widget_show_all(GTK_WIDGET(w.window));
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
    return {};
  }

  // A launch handed over with the desktop's token brings this window to the
  // front with the desktop's permission, once.
  void use_activation_token(AppWindow& w) {
    if (activation_token_.empty()) return;
    gtk_window_set_startup_id(w.window, activation_token_.c_str());
    activation_token_.clear();
  }

  void install_menu(AppWindow& w) {
    install_menu_bar(w, menu_, [this](const std::string& id) {
      if (builder_.menu_handler) builder_.menu_handler(*this, id);
    });
  }

  // The shell's own operations ("shell:…") are served here, for the
  // program's windows only; every other command goes to the program.
  void dispatch(AppWindow& w, Request& request) {
    if (!request.command.starts_with(kShellPrefix)) {
      const bool handled = builder_.invoke_handler && builder_.invoke_handler(*this, request);
      if (!handled) request.responder.reject("Command " + request.command + " not found");
      return;
    }
    if (!window_may_use_shell(w.label)) {
      request.responder.reject(request.command + " not allowed on window `" + w.label + "`");
      return;
    }
    if (updater::is_updater_op(request.command)) {
      updater::run_updater_op(*this, page_releases_, platform::process_executable(), request);
      return;
    }
    const ShellOps ops{
        .listen = [&](const std::string& event, int64_t id) { w.listen(id, event); },
        .unlisten = [&](int64_t id) { w.listeners.erase(id); },
        // Answered first; the close and the destroy then run on a later turn,
        // outside the page's call, since they may destroy the web view that
        // made it.
        .close = [this, label = w.label] { post_to_main([this, label] { close_window(label); }); },
        .destroy = [this,
                    label = w.label] { post_to_main([this, label] { destroy_window(label); }); },
        .set_title =
            [&](const std::string& title) { gtk_window_set_title(w.window, title.c_str()); },
        .start_dragging = [&] { begin_move_drag(w); },
        .toggle_maximize = [&] { toggle_maximize(w); },
        // Answered first: the dialog runs until the user closes it.
        .print =
            [this, label = w.label](const std::string& name) {
              post_to_main([this, label, name] {
                if (auto it = windows_.find(label); it != windows_.end())
                  print_page(it->second->view, it->second->window, name);
              });
            },
        .dialog =
            [this, &w](DialogRequest dialog, Responder responder) {
              run_dialog(dialogs_, w.window, std::move(dialog),
                         [responder](Json answer) { responder.resolve(std::move(answer)); });
            },
    };
    run_shell_op(ops, request);
  }

  // A WebDriver session drives the first window, else any window.
  WebKitWebView* automation_view() {
    auto it = windows_.find("main");
    if (it == windows_.end() && !windows_.empty()) it = windows_.begin();
    return it == windows_.end() ? nullptr : it->second->view;
  }

  // --- window events --------------------------------------------------------

  static gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer data) {
    GtkApp* self = app_of(widget);
    const auto& w = *static_cast<AppWindow*>(data);
    if (self->builder_.window_handler)
      self->builder_.window_handler(*self, w.label, WindowEvent::Focused);
    return FALSE;
  }

  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    GtkApp* self = app_of(widget);
    const std::string label = static_cast<AppWindow*>(data)->label;
    if (self->builder_.window_handler)
      self->builder_.window_handler(*self, label, WindowEvent::CloseRequested);
    auto it = self->windows_.find(label);
    if (it == self->windows_.end()) return TRUE;
    if (it->second->page_handles_close()) {
      deliver_event(*it->second, kCloseRequestedEvent, "null");
      return TRUE;
    }
    return FALSE;
  }

  static void on_destroy(GtkWidget* widget, gpointer data) {
    GtkApp* self = app_of(widget);
    auto* w = static_cast<AppWindow*>(data);
    const std::string label = w->label;
    // Nothing may reach this window once it is gone.
    g_signal_handlers_disconnect_by_data(w->content.get(), w);
    g_signal_handlers_disconnect_by_data(w->view, w);
    self->channel_.disconnect(*w);
    self->windows_.erase(label);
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
    auto built = self->open_window(self->context_.window);
    if (!built) platform::fatal("Failed to setup app: " + built.error());
    // Loaded once the first page is on its way; the default icon also
    // reaches windows that already exist.
    load_default_icon(self->context_.icon_png);
    if (self->builder_.setup) self->builder_.setup(*self);
    if (self->on_run_event_) self->on_run_event_(*self, RunEvent::Ready);
    return G_SOURCE_REMOVE;
  }

  Builder builder_;
  Context context_;
  TaskPool pool_;
  const MainThread main_;
  const bool automation_;
  const DialogUi dialogs_;
  CommandChannel channel_;
  const std::function<WebKitWebView*()> view_for_session_;
  WebKitWebContext* web_context_ = nullptr;
  ThemePreference theme_;
  bool developer_tools_ = false;  // whether new windows get the web inspector, as last set
  Menu menu_;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  RunEventHandler on_run_event_;
  std::atomic<int> exit_code_{0};
  bool exiting_ = false;
  std::string activation_token_;
  updater::PageReleases page_releases_;  // the releases the pages' checks found
};

}  // namespace

std::expected<std::unique_ptr<Application>, std::string> Builder::build(Context context) {
  auto app = std::make_unique<GtkApp>(std::move(*this), std::move(context));
  auto ok = app->init();
  if (!ok) return std::unexpected(ok.error());
  return app;
}

}  // namespace tavro::shell
