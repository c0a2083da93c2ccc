#include "host/events.h"

#include "host/quit.h"
#include "host/shared_state.h"
#include "settings/store.h"

namespace tavro::host {

void on_window_event(shell::AppHandle& app, const std::string& label, shell::WindowEvent event) {
  auto& registry = app.registry();
  switch (event) {
    case shell::WindowEvent::Focused: {
      auto& focused = registry.get<LastFocused>().focused_label;
      std::lock_guard lock(focused.mutex);
      focused.value = label;
      break;
    }
    case shell::WindowEvent::Destroyed: {
      // One lock at a time: ready_windows, then window_docs. The root drops
      // the window's change watching after these.
      auto& open = registry.get<OpenState>();
      {
        std::lock_guard lock(open.ready_windows.mutex);
        open.ready_windows.value.erase(label);
      }
      std::lock_guard lock(open.window_docs.mutex);
      open.window_docs.value.erase(label);
      break;
    }
    case shell::WindowEvent::CloseRequested:
      // The page decides: it intercepts the request with its close flow.
      break;
  }
}

void on_run_event(shell::AppHandle& app, shell::RunEvent event) {
  switch (event) {
    case shell::RunEvent::Ready: {
      app.registry().get<Lifecycle>().app_ready.exchange(true);
      const settings::Settings saved = settings::load_settings(app);
      settings::apply_theme(app, saved.theme);
      settings::apply_zoom(app, saved.zoom);
      break;
    }
    case shell::RunEvent::ExitRequested:
      break;
    case shell::RunEvent::Exit:
      exit_steps(app, default_relauncher());
      break;
  }
}

}  // namespace tavro::host
