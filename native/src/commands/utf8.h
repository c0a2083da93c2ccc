#pragma once
// UTF-8 checks for text that comes from disk or from file names, which may
// hold any bytes, before it goes out as JSON.
#include <string>
#include <string_view>

namespace tavro::commands {

bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8 with every maximal invalid subpart replaced by
// one U+FFFD (the Unicode Standard's substitution of maximal subparts). NUL
// bytes stay as U+0000. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavro::commands
