#pragma once
// The text a command answers for a failure of the operating system: the
// system's own message for the error number, then " (os error N)", e.g.
// "No such file or directory (os error 2)".
#include <string>

namespace tavro::platform {

std::string os_error_text(int error_number);

// The same for the calling thread's current errno.
std::string last_os_error_text();

}  // namespace tavro::platform
