#pragma once
#include <functional>

#include "shell/shell.h"

namespace tavro::app {

// Sees every page request before it is dispatched (the start-up benchmark
// uses it to notice the page's first command).
using RequestObserver = std::function<void(const shell::Request&)>;

// The program's main: assembles, builds and runs the application. Never
// returns.
[[noreturn]] void run_app(RequestObserver observer = {});

}  // namespace tavro::app
