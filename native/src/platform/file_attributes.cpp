#include "platform/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro::platform {
namespace {

bool unsupported(int error) { return error == ENOTSUP || error == ENOSYS; }

// Fills a buffer through a call that answers the size it needs when given
// none, trying again when the value grows in between. std::nullopt with
// errno set on failure.
std::optional<std::string> fetch(const std::function<ssize_t(char*, size_t)>& call) {
  for (;;) {
    const ssize_t needed = call(nullptr, 0);
    if (needed < 0) return std::nullopt;
    std::string out(static_cast<size_t>(needed), '\0');
    if (needed == 0) return out;
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return out;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// The names in a list of NUL-terminated names; an unsupported file system
// has none.
std::optional<std::vector<std::string>> names_in(std::optional<std::string> list) {
  if (!list) {
    if (unsupported(errno)) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (size_t at = 0; at < list->size();) {
    const size_t end = list->find('\0', at);
    const size_t stop = end == std::string::npos ? list->size() : end;
    if (stop > at) names.emplace_back(list->substr(at, stop - at));
    at = stop + 1;
  }
  return names;
}

}  // namespace

int copy_attributes(const std::string& from, int to) {
  const auto theirs = names_in(
      fetch([&](char* buffer, size_t size) { return ::listxattr(from.c_str(), buffer, size); }));
  if (!theirs) return errno;
  const auto ours =
      names_in(fetch([&](char* buffer, size_t size) { return ::flistxattr(to, buffer, size); }));
  if (!ours) return errno;

  for (const auto& name : *theirs) {
    const auto value = fetch([&](char* buffer, size_t size) {
      return ::getxattr(from.c_str(), name.c_str(), buffer, size);
    });
    if (!value) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return errno;
    }
    // One the new file already has as it should (a security label the
    // system gave it) is left as it is: setting it may need a privilege.
    const auto present = fetch(
        [&](char* buffer, size_t size) { return ::fgetxattr(to, name.c_str(), buffer, size); });
    if (present && *present == *value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return errno;
  }
  for (const auto& name : *ours) {
    if (std::find(theirs->begin(), theirs->end(), name) != theirs->end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  return 0;
}

}  // namespace tavro::platform
