#pragma once
// New files that never replace an existing one: the name asked for, else the
// same name numbered " (1)", " (2)"… before its extension.
#include <expected>
#include <string>
#include <string_view>

namespace tavro::platform {

// name with " (n)" before its last extension: "a.b.html", 2 -> "a.b (2).html".
// A leading dot starts no extension: ".html", 1 -> ".html (1)".
std::string numbered_name(std::string_view name, int n);

// A name that stays one file inside its folder: the part after the last '/',
// with NUL bytes dropped; "download" where that leaves "", "." or "..".
std::string plain_file_name(std::string_view suggested);

// Creates an empty file in folder under name, or under the first free
// numbered name, and answers its path. Each try creates exclusively, so two
// savers racing for one name get different files and nothing is replaced.
// Errors are the system's error numbers (EEXIST once 9999 numbers are taken).
std::expected<std::string, int> create_unique_file(std::string_view folder, std::string_view name);

}  // namespace tavro::platform
