#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace tavro::platform {

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* message = ::strerror_r(error_number, buffer, sizeof buffer);
  std::string text = message ? message : "Unknown error";
  text.append(" (os error ").append(std::to_string(error_number)).append(")");
  return text;
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace tavro::platform
