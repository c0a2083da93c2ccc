#pragma once
// The single-instance service: the first copy of the program becomes the
// running one; a later copy hands its working directory and arguments to it
// and ends with status 0 before the display or any web view is started. The
// running copy reads hand-overs on its main loop without blocking it and
// passes each to the second-launch handler on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"

namespace tavro::shell {

using SecondInstanceHandler = std::function<void(
    AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;

// `dir` holds the lock and the socket; empty means the user's runtime
// folder for the application's identifier. When no folder can be had, or
// another copy holds the lock without listening, this copy runs on its own.
std::unique_ptr<Service> single_instance_service(SecondInstanceHandler on_second_instance,
                                                 std::filesystem::path dir = {});

}  // namespace tavro::shell
