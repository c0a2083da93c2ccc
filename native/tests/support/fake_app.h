/*
 * Lets a test run code written against shell::AppHandle and then read back what that code asked
 * for. One mutex guards the recorded lists, so the code's threads may call the fake while the test
 * polls it, and the readers hand out copies. Set the fake up first, run the code, and call
 * wait_for_tasks before checking what its tasks did. recording_responder captures the reply to a
 * request in the same way.
 */
#pragma once
// A stand-in for the shell in tests of the program's own code: it keeps
// windows as labels, records every operation asked of it in order, runs
// posted work at once and tasks on a thread of their own.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"

namespace tavro::testing {

struct EmittedEvent {
  std::string label;
  std::string event;
  Json payload;
};

// Closing or destroying a window writes a log entry and leaves its label in the list; a test that
// needs it gone calls remove_window. Likewise focus_window does not change what focused_window
// returns.
class FakeApp : public shell::AppHandle {
 public:
  FakeApp() : registry_(std::make_shared<shell::Registry>()) {}

  // What the fake was asked to do, in order: "create win-1", "theme main dark",
  // "zoom main 2", "menu", "emit main settings-changed", "close main", …
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<EmittedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<shell::Menu> menus() {
    std::lock_guard lock(mutex_);
    return menus_;
  }
  void add_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.push_back(label);
  }
  void remove_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.erase(std::remove(windows_.begin(), windows_.end(), label), windows_.end());
  }
  void set_focused(std::optional<std::string> label) {
    std::lock_guard lock(mutex_);
    focused_ = std::move(label);
  }
  // Makes the next create_window calls fail with this error.
  void fail_creation(std::optional<std::string> error) {
    // Stays in force for each creation until it is called again with nullopt.
    std::lock_guard lock(mutex_);
    creation_error_ = std::move(error);
  }
  void set_config_dir(std::filesystem::path dir) { config_dir_ = std::move(dir); }
  // The threads are swapped out under the lock and joined outside it: a task that logs or emits
  // needs the same mutex, and joining with it held would deadlock. A task must not call this, as
  // it would join itself.
  void wait_for_tasks() {
    std::vector<std::thread> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& t : tasks) t.join();
  }
  // Destroying a std::thread that is still joinable ends the program, and the tasks may use the
  // members, so they are joined first.
  ~FakeApp() override { wait_for_tasks(); }

  shell::Registry& registry() override { return *registry_; }
  const shell::Context& context() const override { return context_; }
  shell::Context& mutable_context() { return context_; }

  std::vector<std::string> window_labels() override {
    std::lock_guard lock(mutex_);
    return windows_;
  }
  bool has_window(const std::string& label) override {
    std::lock_guard lock(mutex_);
    return std::find(windows_.begin(), windows_.end(), label) != windows_.end();
  }
  std::optional<std::string> focused_window() override {
    std::lock_guard lock(mutex_);
    return focused_;
  }
  std::expected<void, std::string> create_window(const shell::WindowConfig& config) override {
    std::lock_guard lock(mutex_);
    // A refused creation leaves no trace: no label, no config and no log entry.
    if (creation_error_) return std::unexpected(*creation_error_);
    windows_.push_back(config.label);
    created_.push_back(config);
    log_.push_back("create " + config.label + " " + config.page);
    return {};
  }
  std::vector<shell::WindowConfig> created() {
    std::lock_guard lock(mutex_);
    return created_;
  }
  void close_window(const std::string& label) override { record("close " + label); }
  void destroy_window(const std::string& label) override { record("destroy " + label); }
  void focus_window(const std::string& label) override { record("focus " + label); }
  void set_activation_token(const std::string& token) override { record("token " + token); }
  void set_theme(const std::string& label, shell::Theme theme) override {
    const char* name = theme == shell::Theme::Dark    ? "dark"
                       : theme == shell::Theme::Light ? "light"
                                                      : "system";
    record("theme " + label + " " + name);
  }
  void set_zoom(const std::string& label, double zoom) override {
    char text[64];
    // %g drops trailing zeros, so 2.0 is logged as "zoom main 2" and 1.25 as "zoom main 1.25".
    std::snprintf(text, sizeof text, "%g", zoom);
    record("zoom " + label + " " + text);
  }
  void set_inner_size(const std::string& label, int width, int height) override {
    record("size " + label + " " + std::to_string(width) + "x" + std::to_string(height));
  }
  void reload(const std::string& label) override { record("reload " + label); }
  void toggle_devtools(const std::string& label) override { record("devtools " + label); }
  void set_developer_tools(bool enabled) override {
    record(std::string("developer tools ") + (enabled ? "on" : "off"));
  }
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    log_.push_back("emit " + label + " " + event);
    events_.push_back({label, event, payload});
  }
  void set_menu(const shell::Menu& menu) override {
    std::lock_guard lock(mutex_);
    log_.push_back("menu");
    menus_.push_back(menu);
  }
  // True on task threads too, so code that asks takes its main-thread path wherever it runs.
  bool on_main_thread() const override { return true; }
  // The work runs in the caller before post returns, with no lock held, so it may call the fake
  // again.
  void post(std::function<void()> work) override { work(); }
  void post_and_wait(std::function<void()> work) override { work(); }
  void spawn_task(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    tasks_.emplace_back(std::move(work));
  }
  void exit(int code) override { record("exit " + std::to_string(code)); }
  std::expected<std::filesystem::path, std::string> config_dir() override {
    if (config_dir_.empty()) return std::unexpected("no configuration folder");
    std::error_code ec;
    std::filesystem::create_directories(config_dir_, ec);
    return config_dir_;
  }

 private:
  // Takes the mutex itself, and std::mutex can't be locked twice by one thread. Methods that
  // already hold it, such as emit_to, push to log_ directly.
  void record(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
  }

  std::shared_ptr<shell::Registry> registry_;
  shell::Context context_;
  // Guards the lists and the two optionals below, but not context_ or config_dir_; set those
  // before other threads start.
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<EmittedEvent> events_;
  std::vector<shell::Menu> menus_;
  std::vector<std::string> windows_;
  std::vector<shell::WindowConfig> created_;
  std::optional<std::string> focused_;
  std::optional<std::string> creation_error_;
  std::filesystem::path config_dir_;
  std::vector<std::thread> tasks_;
};

// A responder that keeps the answer it received, and how many it got.
struct RecordedAnswer {
  std::mutex mutex;
  int count = 0;
  shell::Answer answer;
};

// The lambda shares ownership, so a late answer still has somewhere to go. A second answer
// replaces the first, and count shows that it came.
inline shell::Responder recording_responder(const std::shared_ptr<RecordedAnswer>& into) {
  return shell::Responder([into](shell::Answer a) {
    std::lock_guard lock(into->mutex);
    ++into->count;
    into->answer = std::move(a);
  });
}

}  // namespace tavro::testing
