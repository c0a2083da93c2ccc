#include "settings/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavro::settings {
namespace {

// Decimal point positions (digits before the point) written in plain
// notation; outside this range the exponent notation is shorter to read.
constexpr int kMinPlainPoint = -4;
constexpr int kMaxPlainPoint = 16;

std::string write(const Settings& s, const char* open, const char* separator, const char* colon,
                  const char* close) {
  std::string out = open;
  out.append("\"theme\"").append(colon).append("\"").append(theme_name(s.theme)).append("\"");
  out.append(separator);
  out.append("\"developerMode\"").append(colon).append(s.developer_mode ? "true" : "false");
  out.append(separator);
  out.append("\"zoom\"").append(colon).append(format_zoom(s.zoom));
  out.append(separator);
  out.append("\"textWidth\"").append(colon).append("\"");
  out.append(text_width_name(s.text_width)).append("\"");
  out.append(close);
  return out;
}

}  // namespace

std::string pretty_form(const Settings& settings) {
  return write(settings, "{\n  ", ",\n  ", ": ", "\n}");
}

std::string compact_form(const Settings& settings) { return write(settings, "{", ",", ":", "}"); }

Json settings_to_json(const Settings& settings) {
  return Json{{"theme", theme_name(settings.theme)},
              {"developerMode", settings.developer_mode},
              {"zoom", settings.zoom},
              {"textWidth", text_width_name(settings.text_width)}};
}

std::string format_zoom(double zoom) {
  // A value read from JSON is always finite; a record made in code might not
  // be, and JSON has no spelling for that.
  if (!std::isfinite(zoom)) return "null";
  // The shortest round-trip digits, as d.ddde±x.
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(zoom), std::chars_format::scientific)
          .ptr;
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int n = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point

  std::string out = std::signbit(zoom) ? "-" : "";
  if (point >= n && point <= kMaxPlainPoint) {
    out += digits + std::string(static_cast<size_t>(point - n), '0') + ".0";
  } else if (point > 0 && point <= kMaxPlainPoint) {
    out += digits.substr(0, static_cast<size_t>(point)) + "." +
           digits.substr(static_cast<size_t>(point));
  } else if (point > kMinPlainPoint && point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += "e" + std::to_string(exponent);
  }
  return out;
}

}  // namespace tavro::settings
