/*
 * Writes the message as one line straight to the descriptor, continuing after partial writes, and
 * exits with status 1 even if writing fails.
 */
#include "platform/fatal.h"

#include <unistd.h>

#include <string>

namespace tavro::platform {

void fatal(std::string_view message) {
  std::string line(message);
  line.push_back('\n');
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  _exit(1);
}

}  // namespace tavro::platform
