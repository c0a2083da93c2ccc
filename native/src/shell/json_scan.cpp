/*
 * Reads stored JSON text twice: first as a stream of events from which no tree is built, then, if
 * the scan had no objection, as the tree itself.
 */
#include "shell/json_scan.h"

namespace tavro::shell {

std::expected<void, std::string> scan_stored(std::string_view text, nlohmann::json_sax<Json>& sax) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected("a byte-order mark");
  if (text.find('\0') != std::string_view::npos) return std::unexpected("a NUL byte");
  if (!Json::sax_parse(text, &sax)) return std::unexpected("not one JSON value");
  return {};
}

std::expected<Json, std::string> parse_scanned(std::string_view text, JsonScan& scan) {
  if (auto scanned = scan_stored(text, scan); !scanned) return std::unexpected(scanned.error());
  // A scan that sets found must still return true; returning false stops the pass, which is
  // reported as "not one JSON value".
  if (scan.found) return std::unexpected("a key given twice");
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::unexpected("not one JSON value");
  return value;
}

}  // namespace tavro::shell
