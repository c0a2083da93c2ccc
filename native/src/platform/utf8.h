#pragma once
// The program's one UTF-8 check and repair, for text that comes from disk,
// file names or the command line, which may hold any bytes, before it goes
// out as JSON. Every road to the page repairs with utf8_lossy, so a badly
// named file shows the same name wherever it appears.
#include <string>
#include <string_view>

namespace tavro::platform {

bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8 with every maximal invalid subpart replaced by
// one U+FFFD (the Unicode Standard's substitution of maximal subparts). NUL
// bytes stay as U+0000. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavro::platform
