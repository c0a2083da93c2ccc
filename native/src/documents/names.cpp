/*
 * Splits paths into components, takes a display name from the last one and checks names meant for
 * new items. The components are views into the caller's string, which must outlive them, while a
 * display name is a copy.
 */
#include "documents/names.h"

#include "platform/utf8.h"

namespace tavro::documents {
using platform::utf8_lossy;

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  size_t i = 0;
  if (path.starts_with('/')) {
    components.push_back(path.substr(0, 1));
    i = 1;
  }
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(i, end - i);
    // Only the very first part can start at 0: "./a" gives "." and "a", but "/./a" gives "/" and
    // "a".
    const bool leading = i == 0;
    if (!part.empty() && (part != "." || leading)) components.push_back(part);
    i = end + 1;
  }
  return components;
}

std::string name_of_path(std::string_view path) {
  const auto components = path_components(path);
  if (!components.empty()) {
    const std::string_view last = components.back();
    const bool plain = last != "/" && last != "." && last != "..";
    if (plain) return utf8_lossy(last);
  }
  return utf8_lossy(path);
}

std::expected<void, std::string> validate_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..")
    return std::unexpected(std::string("Name can't be empty"));
  // The length 3 keeps the NUL in the set; without it the view would end before the NUL.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return std::unexpected(std::string("Name can't contain slashes"));
  return {};
}

}  // namespace tavro::documents
