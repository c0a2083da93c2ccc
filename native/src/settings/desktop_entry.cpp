/*
 * Builds the text of a desktop entry that starts a given program with the chosen files. The path
 * is checked first, then passes through three layers of escaping in the reverse of the order a
 * reader undoes them: field codes, quotes, key file.
 */
#include "settings/desktop_entry.h"

#include "platform/utf8.h"

namespace tavro::settings {
namespace {

// Characters that make an Exec argument need quoting.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped by a backslash inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool holds_control_character(std::string_view text) {
  for (const char ch : text) {
    // Where char is signed, the bytes of "é" would be negative and pass for control characters
    // without the cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, std::string> exec_argument(std::string_view argument) {
  if (holds_control_character(argument))
    return std::unexpected(
        "The program's path holds a control character, which a desktop entry cannot hold");
  if (!platform::is_valid_utf8(argument))
    return std::unexpected(
        "The program's path is not valid UTF-8, which a desktop entry cannot hold");

  std::string field;  // field codes: a literal '%' is written "%%"
  for (const char ch : argument) {
    field.push_back(ch);
    if (ch == '%') field.push_back('%');
  }
  std::string quoted;
  // Most paths need no quotes: "/opt/100%/tavro" only has its '%' doubled.
  if (field.find_first_of(kReserved) == std::string::npos) {
    quoted = field;
  } else {
    quoted.push_back('"');
    for (const char ch : field) {
      if (kEscapedInQuotes.find(ch) != std::string_view::npos) quoted.push_back('\\');
      quoted.push_back(ch);
    }
    quoted.push_back('"');
  }
  // Coming last, this also doubles the backslashes added by the quoting: a$b became a\$b and ends
  // as a\\$b.
  std::string value;  // the key file's string escaping comes last
  for (const char ch : quoted) {
    value.push_back(ch);
    if (ch == '\\') value.push_back('\\');
  }
  return value;
}

std::expected<std::string, std::string> desktop_entry_text(std::string_view executable) {
  auto exec = exec_argument(executable);
  if (!exec) return std::unexpected(exec.error());
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tavro\n"
         "Exec=" +
         *exec +
         " %F\n"
         "Terminal=false\n"
         "Categories=Utility;TextEditor;\n"
         "MimeType=text/markdown;text/x-markdown;\n";
}

}  // namespace tavro::settings
