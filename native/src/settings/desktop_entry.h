#pragma once
// The desktop entry that lets the desktop open Markdown files with Tavro.
#include <expected>
#include <string>
#include <string_view>

namespace tavro::settings {

// One argument of an Exec line, as the Desktop Entry rules read it back:
// '%' doubled (field codes), the argument in double quotes with '"', '`',
// '$' and '\' escaped by a backslash when it holds a reserved character,
// then the key file's own string escaping ('\' doubled). Refuses an
// argument holding a control character or bytes that are not UTF-8: no
// escaping of an Exec line can carry those.
std::expected<std::string, std::string> exec_argument(std::string_view argument);

// The whole entry for the program at `executable`: an application for
// text/markdown and text/x-markdown, started with the chosen files as
// separate arguments (%F), so several files reach one running copy.
std::expected<std::string, std::string> desktop_entry_text(std::string_view executable);

}  // namespace tavro::settings
