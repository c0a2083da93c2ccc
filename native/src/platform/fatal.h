#pragma once
#include <string_view>

namespace tavro::platform {

// Writes the message and a line break to standard error and ends the process
// at once, without clean-up. For internal faults only.
[[noreturn]] void fatal(std::string_view message);

}  // namespace tavro::platform
