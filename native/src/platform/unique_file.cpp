/*
 * Picks a free name by trying to create it: open with O_EXCL makes the test and the claim one
 * step, first on the plain name, then on numbered ones. The name is joined to the folder as given,
 * so an outside one must go through plain_file_name first.
 */
#include "platform/unique_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavro::platform {

std::string numbered_name(std::string_view name, int n) {
  const std::size_t dot = name.rfind('.');
  // Without a dot past the first character the cut is the end, and the last append adds nothing.
  const std::size_t cut = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
  std::string out(name.substr(0, cut));
  out += " (" + std::to_string(n) + ")";
  out += name.substr(cut);
  return out;
}

std::string plain_file_name(std::string_view suggested) {
  const std::size_t slash = suggested.rfind('/');
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string out;
  for (char c : suggested)
    if (c != '\0') out += c;
  if (out.empty() || out == "." || out == "..") return "download";
  return out;
}

std::expected<std::string, int> create_unique_file(std::string_view folder, std::string_view name) {
  constexpr int kMaxNumber = 9999;
  for (int n = 0; n <= kMaxNumber; ++n) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += n == 0 ? std::string(name) : numbered_name(name, n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number.
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

}  // namespace tavro::platform
