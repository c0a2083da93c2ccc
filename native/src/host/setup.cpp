/*
 * Routes the paths given at start-up. They are all collected before the first is routed, so
 * reading the arguments and choosing windows never interleave.
 */
#include "host/setup.h"

#include "host/routing.h"

namespace tavro::host {

void setup_paths(shell::AppHandle& app, PathSource source) {
  std::vector<std::string> paths;
  while (auto path = next_path_argument(source)) paths.push_back(to_ui_path(*path));
  for (const auto& path : paths) route_open_path(app, path);
}

void setup_app(shell::AppHandle& app, const CommandLine& line) {
  setup_paths(app, path_source(line.arguments));
}

}  // namespace tavro::host
