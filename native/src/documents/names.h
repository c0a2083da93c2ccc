#pragma once
// The names of paths as every command shows them, and the check of a new
// name given by the user.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::documents {

// The components of a path: a leading '/' is a component of its own ("/"),
// separators in a row count as one, trailing separators and "." components
// are dropped except for a "." that starts the path.
std::vector<std::string_view> path_components(std::string_view path);

// The last component when it is a plain name; otherwise (an empty path, ".",
// a path ending in "..", the root) the whole path. Always valid UTF-8:
// invalid sequences become U+FFFD.
std::string name_of_path(std::string_view path);

// "Name can't be empty" for "", "." and ".."; "Name can't contain slashes"
// for a name holding '/', '\' or NUL; otherwise accepted.
std::expected<void, std::string> validate_name(std::string_view name);

}  // namespace tavro::documents
