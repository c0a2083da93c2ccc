#pragma once
// Reading a settings record. A record is either read whole or refused with a
// description of what made it unreadable; a partial record never comes out.
//
// The record is a JSON object (keys matched exactly; unknown keys skipped
// with their values; missing keys take their defaults) or a JSON array of at
// most four values in key order. `theme` and `textWidth` take one of their
// names as a string, or an object whose one key is such a name and whose
// value is null; `developerMode` takes true or false; `zoom` any finite
// number.
#include <expected>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "shell/json.h"

namespace tavro::settings {

// A record given as a JSON value (the `settings` argument of a command).
std::expected<Settings, std::string> read_settings_value(const Json& value);

// The text of the settings file: one JSON value with nothing around it but
// JSON whitespace (no byte-order mark), and no known key given twice.
std::expected<Settings, std::string> read_settings_text(std::string_view text);

}  // namespace tavro::settings
