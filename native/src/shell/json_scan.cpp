#include "shell/json_scan.h"

namespace tavro::shell {

std::expected<Json, std::string> parse_scanned(std::string_view text, JsonScan& scan) {
  // The JSON reader would skip a byte-order mark silently.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected("a byte-order mark");
  if (!Json::sax_parse(text, &scan)) return std::unexpected("not one JSON value");
  if (scan.found) return std::unexpected("a key given twice");
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::unexpected("not one JSON value");
  return value;
}

}  // namespace tavro::shell
