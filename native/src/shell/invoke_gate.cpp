/*
 * Turns the text a page posted into a PageCall, or into the reason for refusing it. The view's
 * origin is tested first, then the nesting on the raw text, and only then is the text parsed and
 * its key, command and arguments read; the first failure ends the work. The rule for window labels
 * stands apart: read_page_call does not consult it.
 */
#include "shell/invoke_gate.h"

#include <sodium.h>

#include <algorithm>

#include "shell/page_script.h"

namespace tavro::shell {
namespace {

bool same_key(std::string_view a, std::string_view b) {
  // sodium_memcmp needs equal lengths and takes the same time wherever the bytes differ. Two empty
  // keys do not match, so an empty expected key refuses every call.
  if (a.size() != b.size() || a.empty()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool on_app_origin(std::string_view uri) {
  const std::string_view origin = kAppOrigin;
  return uri.size() > origin.size() && uri.substr(0, origin.size()) == origin &&
         uri[origin.size()] == '/';
}

// True when the JSON text nests arrays and objects deeper than limit.
// Counts brackets outside strings in one pass, without recursion; text that
// is not JSON is left to the parser.
bool nests_deeper_than(std::string_view json, size_t limit) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      // Skips the escaped character, so the quote in \" does not end the string and later brackets
      // are counted correctly.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::expected<PageCall, std::string> read_page_call(std::string_view message_json,
                                                    std::string_view expected_key,
                                                    std::string_view view_uri) {
  if (!on_app_origin(view_uri))
    return std::unexpected("calls are accepted only from the app's page");
  // The message object itself is one level above its arguments.
  if (nests_deeper_than(message_json, kMaxArgsDepth + 1)) return std::unexpected("malformed call");
  // With exceptions off, bad text gives a discarded value instead of a throw.
  Json message = Json::parse(message_json, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::unexpected("malformed call");
  const auto key = message.find("key");
  if (key == message.end() || !key->is_string() ||
      !same_key(key->get_ref<const std::string&>(), expected_key))
    return std::unexpected("invalid key");
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::unexpected("malformed call");
  PageCall call;
  call.command = cmd->get<std::string>();
  const auto args = message.find("args");
  if (args == message.end() || args->is_null())
    call.args = Json::object();
  else if (args->is_object())
    call.args = std::move(*args);
  else
    return std::unexpected("malformed call");
  return call;
}

bool window_may_use_shell(std::string_view label) {
  if (label == "main") return true;
  constexpr std::string_view prefix = "win-";
  // "win-" alone is refused here, because all_of is true for an empty range.
  if (label.size() <= prefix.size() || label.substr(0, prefix.size()) != prefix) return false;
  const auto digits = label.substr(prefix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace tavro::shell
