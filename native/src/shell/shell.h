#pragma once
// What the program's own code asks of the web-view application shell. The
// GTK implementation lives in shell/gtk; tests give app code a fake.
//
// Every operation may be called from any thread: window and web-view work is
// carried out on the main thread (posted, and waited for where an answer is
// needed). Windows are addressed by label only.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/context.h"
#include "shell/json.h"
#include "shell/menu.h"
#include "shell/registry.h"
#include "shell/responder.h"

namespace tavro::shell {

enum class Theme { System, Light, Dark };

// One command call from a window's page.
struct Request {
  std::string command;
  Json args;           // always an object
  std::string window;  // the calling window's label
  Responder responder;
};

enum class WindowEvent { Focused, CloseRequested, Destroyed };
enum class RunEvent { Ready, ExitRequested, Exit };

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual Registry& registry() = 0;
  virtual const Context& context() const = 0;

  // Windows.
  virtual std::vector<std::string> window_labels() = 0;
  virtual bool has_window(const std::string& label) = 0;
  virtual std::optional<std::string> focused_window() = 0;
  virtual std::expected<void, std::string> create_window(const WindowConfig& config) = 0;
  virtual void close_window(const std::string& label) = 0;  // as its close button
  virtual void destroy_window(const std::string& label) = 0;
  virtual void focus_window(const std::string& label) = 0;  // un-minimise and focus
  // The desktop's permission, handed over by a second launch, for this copy
  // to come to the front: used by the next window focused or created, then
  // dropped. Empty drops it.
  virtual void set_activation_token(const std::string& token) = 0;
  virtual void set_theme(const std::string& label, Theme theme) = 0;
  virtual void set_zoom(const std::string& label, double zoom) = 0;
  virtual void set_inner_size(const std::string& label, int width, int height) = 0;
  virtual void reload(const std::string& label) = 0;
  virtual void toggle_devtools(const std::string& label) = 0;  // open, or close when open
  // The web inspector and its right-click item, on every window now and on
  // those made later; off (the default) closes the inspectors that are open.
  virtual void set_developer_tools(bool enabled) = 0;

  // Events to one window's page.
  virtual void emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;

  // The application menu, installed on every window.
  virtual void set_menu(const Menu& menu) = 0;

  // Threads.
  virtual bool on_main_thread() const = 0;
  virtual void post(std::function<void()> work) = 0;
  virtual void post_and_wait(std::function<void()> work) = 0;
  virtual void spawn_task(std::function<void()> work) = 0;

  // Ends the event loop; the run event Exit follows.
  virtual void exit(int code) = 0;

  // The app configuration folder (created with its parents).
  virtual std::expected<std::filesystem::path, std::string> config_dir() = 0;
};

using InvokeHandler = std::function<bool(AppHandle&, Request&)>;
using MenuEventHandler = std::function<void(AppHandle&, const std::string& id)>;
using WindowEventHandler =
    std::function<void(AppHandle&, const std::string& label, WindowEvent event)>;
using SetupStep = std::function<void(AppHandle&)>;
using RunEventHandler = std::function<void(AppHandle&, RunEvent event)>;
using MenuProvider = std::function<std::expected<Menu, std::string>(AppHandle&)>;

}  // namespace tavro::shell
