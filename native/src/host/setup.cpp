#include "host/setup.h"

#include "host/records.h"

namespace tavro::host {

void setup_paths(shell::AppHandle& app, PathSource source) {
  std::vector<std::string> paths;
  while (auto path = next_path_argument(source)) paths.push_back(to_ui_path(*path));
  auto& pending = app.records().get<OpenState>().pending_paths;
  for (auto& path : paths) {
    std::lock_guard lock(pending.mutex);
    pending.value.push_back(std::move(path));
  }
}

void setup_app(shell::AppHandle& app, const CommandLine& line) {
  setup_paths(app, path_source(line.arguments));
}

}  // namespace tavro::host
