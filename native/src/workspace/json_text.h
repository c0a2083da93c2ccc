#pragma once
// Writing JSON text directly, for answers too large to build as a JSON tree
// first.
#include <string>
#include <string_view>

namespace tavro::workspace {

// Appends the text as the inside of a JSON string (no quotes): '"', '\' and
// control characters escaped, everything else as it is. The text must be
// valid UTF-8.
void append_json_string_body(std::string& out, std::string_view text);

}  // namespace tavro::workspace
