#pragma once
// The program's one UTF-8 check and repair, for text that comes from disk,
// file names or the command line, which may hold any bytes, before it goes
// out as JSON. Every road to the page repairs with utf8_lossy, so a badly
// named file shows the same name wherever it appears.
#include <string>
#include <string_view>

namespace tavro::platform {

bool is_valid_utf8(std::string_view bytes);

// What one pass over a text finds: whether it is valid UTF-8 and whether it
// holds a CR LF pair. A long note's bytes are looked at once, not once for
// each question. The scan ends at the first invalid sequence, so `has_crlf`
// speaks only of the text before it.
struct TextFacts {
  bool valid_utf8;
  bool has_crlf;
};
TextFacts scan_text(std::string_view bytes);

// The bytes decoded as UTF-8 with every maximal invalid subpart replaced by
// one U+FFFD (the Unicode Standard's substitution of maximal subparts). NUL
// bytes stay as U+0000. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tavro::platform
