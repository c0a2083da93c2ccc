// The real GTK/WebKitGTK shell, in a child process under the test's display:
// events reach only the window they are sent to, the loop's first events
// come in order, an event sent before the page listens reaches it once it
// does, closing the last window ends the process with status 0, and each
// window theme reaches GTK's dark preference, set only when it changes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "shell/app.h"
#include "shell/gtk/signals.h"
#include "support/child.h"

namespace tavro {
namespace {

using testing::say;

class MapAssets final : public shell::AssetProvider {
 public:
  explicit MapAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<std::string> get(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [k, v] : files_) out.push_back(k);
    return out;
  }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string> files_;
};

const char* const kPage =
    "<!doctype html><html><head><script type=\"module\" src=\"/assets/t.js\"></script></head>"
    "<body></body></html>";

// A program named Test whose main window shows the given page.
shell::Context test_context(const MapAssets& assets) {
  shell::Context context;
  context.product_name = "Test";
  context.identifier = "org.tavro.test";
  context.window.label = "main";
  context.window.title = "Test";
  context.csp = "default-src 'self'; script-src 'self'";
  context.assets = &assets;
  return context;
}

// Builds the shell and hands this thread to its loop; a shell that cannot
// be built says why and ends the child with status 98.
void build_and_run(
    int fd, shell::Builder builder, shell::Context context,
    shell::RunEventHandler on_run_event = [](shell::AppHandle&, shell::RunEvent) {}) {
  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    say(fd, "build failed: " + app.error());
    _exit(98);
  }
  (*app)->run(std::move(on_run_event));
}

// Every window listens to "ping", reports what it gets, then says it is ready.
const char* const kScript = R"JS(
const shell = window.__TAVRO_SHELL__;
shell.listen("ping", (e) => shell.invoke("got", { payload: e.payload }))
  .then(() => shell.invoke("ready"));
)JS";

void two_windows(int fd) {
  static MapAssets assets({{"/index.html", kPage}, {"/assets/t.js", kScript}});
  static int ready = 0;
  shell::Context context = test_context(assets);

  shell::Builder builder;
  builder.setup = [fd](shell::AppHandle& app) {
    say(fd, "setup windows=" + std::to_string(app.window_labels().size()));
  };
  builder.invoke_handler = [fd](shell::AppHandle& app, shell::Request& request) {
    if (request.command == "ready") {
      request.responder.resolve(nullptr);
      if (++ready == 1) {
        shell::WindowConfig second;
        second.label = "win-1";
        second.title = "Second";
        auto made = app.create_window(second);
        if (!made) say(fd, "create failed: " + made.error());
      } else {
        app.emit_to("win-1", "ping", Json{{"n", 1}, {"path", "a\"b'</script>"}});
        // Give a wrongly addressed event time to arrive, then close all.
        std::thread([&app] {
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          for (const auto& label : app.window_labels()) app.close_window(label);
        }).detach();
      }
      return true;
    }
    if (request.command == "got") {
      // Keys in sorted order: a posted object's keys reach the program in
      // no fixed order.
      say(fd, "got " + request.window + " " + nlohmann::json(request.args["payload"]).dump());
      request.responder.resolve(nullptr);
      return true;
    }
    return false;
  };
  builder.window_handler = [fd](shell::AppHandle&, const std::string& label,
                                shell::WindowEvent event) {
    if (event == shell::WindowEvent::Destroyed) say(fd, "destroyed " + label);
  };
  build_and_run(fd, std::move(builder), std::move(context),
                [fd](shell::AppHandle&, shell::RunEvent event) {
                  say(fd, event == shell::RunEvent::Ready           ? "ready"
                          : event == shell::RunEvent::ExitRequested ? "exit-requested"
                                                                    : "exit");
                });
}

TEST(Shell, EventsReachOnlyTheirWindowAndTheLastCloseExitsCleanly) {
  const testing::ChildResult r = testing::in_child(two_windows, 99);
  const std::string got = R"(got win-1 {"n":1,"path":"a\"b'</script>"})";
  EXPECT_EQ(r.lines.find("setup windows=1\nready\n"), 0u) << r.lines;
  EXPECT_NE(r.lines.find(got), std::string::npos) << r.lines;
  EXPECT_EQ(r.lines.find("got main"), std::string::npos) << r.lines;
  EXPECT_NE(r.lines.find("destroyed main"), std::string::npos) << r.lines;
  EXPECT_NE(r.lines.find("destroyed win-1"), std::string::npos) << r.lines;
  EXPECT_TRUE(r.lines.ends_with("exit-requested\nexit\n")) << r.lines;
  EXPECT_EQ(r.status, 0);
}

// The page asks for an event before it listens for it, then listens and
// asks for a second one: both arrive, in order.
const char* const kLateListenerScript = R"JS(
const shell = window.__TAVRO_SHELL__;
shell.invoke("send", { n: 1 })
  .then(() => shell.listen("menu", (e) => shell.invoke("got", { payload: e.payload })))
  .then(() => shell.invoke("send", { n: 2 }));
)JS";

void late_listener(int fd) {
  static MapAssets assets({{"/index.html", kPage}, {"/assets/t.js", kLateListenerScript}});
  shell::Context context = test_context(assets);

  shell::Builder builder;
  builder.invoke_handler = [fd](shell::AppHandle& app, shell::Request& request) {
    if (request.command == "send") {
      app.emit_to("main", "menu", request.args["n"]);
      request.responder.resolve(nullptr);
      return true;
    }
    if (request.command == "got") {
      say(fd, "got " + request.args["payload"].dump());
      request.responder.resolve(nullptr);
      if (request.args["payload"] == 2) app.close_window("main");
      return true;
    }
    return false;
  };
  build_and_run(fd, std::move(builder), std::move(context));
}

TEST(Shell, AnEventSentBeforeThePageListensReachesItWhenItDoes) {
  const testing::ChildResult r = testing::in_child(late_listener, 99);
  EXPECT_EQ(r.lines, "got 1\ngot 2\n");
  EXPECT_EQ(r.status, 0);
}

gboolean prefers_dark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

void count_notify(GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }

// Applies the themes in turn and says, per theme, the preference then in
// force and how often it has been set; then the desktop's own preference.
void apply_themes(int fd) {
  static MapAssets assets(std::map<std::string, std::string>{{"/index.html", kPage}});
  static int sets = 0;
  shell::Builder builder;
  builder.setup = [fd](shell::AppHandle& app) {
    const gboolean desktop = prefers_dark();
    shell::connect_signal(G_OBJECT(gtk_settings_get_default()),
                          "notify::gtk-application-prefer-dark-theme", count_notify, &sets);
    using shell::Theme;
    for (const Theme theme : {Theme::Dark, Theme::Dark, Theme::System, Theme::Light, Theme::Light,
                              Theme::System, Theme::Dark}) {
      app.set_theme("main", theme);
      say(fd, std::to_string(prefers_dark()) + " " + std::to_string(sets));
    }
    say(fd, "desktop " + std::to_string(desktop));
    app.exit(0);
  };
  build_and_run(fd, std::move(builder), test_context(assets));
}

// Every setting of the preference reloads the whole GTK theme, even to the
// value it has, so a theme that leaves it as it is sets nothing.
TEST(Shell, EachThemeReachesGtkAndAnUnchangedPreferenceIsNotSetAgain) {
  const testing::ChildResult r = testing::in_child(apply_themes, 99);
  ASSERT_EQ(r.status, 0) << r.lines;
  // Dark, Dark, System, Light, Light, System, Dark from the desktop's preference.
  const std::string expected = r.lines.ends_with("desktop 1\n")
                                   ? "1 0\n1 0\n1 0\n0 1\n0 1\n1 2\n1 2\ndesktop 1\n"
                                   : "1 1\n1 1\n0 2\n0 2\n0 2\n0 2\n1 3\ndesktop 0\n";
  EXPECT_EQ(r.lines, expected);
}

}  // namespace
}  // namespace tavro
