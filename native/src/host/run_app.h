#pragma once

namespace tavro::host {

// The program's main: assembles, builds and runs the application. Never
// returns.
[[noreturn]] void run_app();

}  // namespace tavro::host
