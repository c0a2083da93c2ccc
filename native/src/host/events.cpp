#include "host/events.h"

#include "host/records.h"

namespace tavro::host {

void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event) {
  auto& records = app.records();
  switch (event) {
    case shell::WindowEvent::Focused: {
      auto& focused = records.get<LastFocused>().focused_label;
      std::lock_guard lock(focused.mutex);
      focused.value = label;
      break;
    }
    case shell::WindowEvent::Destroyed: {
      auto& open = records.get<OpenState>();
      {
        std::lock_guard lock(open.ready_windows.mutex);
        open.ready_windows.value.erase(label);
      }
      {
        std::lock_guard lock(open.window_docs.mutex);
        open.window_docs.value.erase(label);
      }
      auto& watchers = records.get<Watchers>().window_watchers;
      std::lock_guard lock(watchers.mutex);
      watchers.value.erase(label);
      break;
    }
    case shell::WindowEvent::CloseRequested:
      break;
  }
}

void on_run_event(shell::AppHandle& app, shell::RunEvent event) {
  if (event == shell::RunEvent::Ready) app.records().get<Lifecycle>().app_ready.exchange(true);
}

}  // namespace tavro::host
