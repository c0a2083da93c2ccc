#pragma once
// The two written forms of a settings record: exactly the four keys, in
// their order, and nothing more.
#include <string>

#include "settings/settings.h"
#include "shell/json.h"

namespace tavro::settings {

// The settings file: one member a line, indented by two spaces, and no line
// break after the closing brace.
std::string pretty_form(const Settings& settings);

// No whitespace at all.
std::string compact_form(const Settings& settings);

// The compact form as a JSON value, for answers and event payloads.
Json settings_to_json(const Settings& settings);

// The shortest decimal that reads back as the same number; a whole number in
// plain notation keeps one fraction digit (1.0), and very large or very small
// magnitudes take the exponent notation (1e16, 1e-7).
std::string format_zoom(double zoom);

}  // namespace tavro::settings
