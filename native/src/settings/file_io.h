#pragma once
// Whole-file reading and replacing for the settings file.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::settings {

// The whole content of a regular file; none when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file's content as one step: the bytes go to a new file in the
// same folder, which is then renamed over the old one, so a reader or a crash
// sees either the old content or the new, never a torn mix. A path that is
// not writable as a file (a folder, a read-only file) refuses with the
// system's error text and leaves everything as it was.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes);

}  // namespace tavro::settings
