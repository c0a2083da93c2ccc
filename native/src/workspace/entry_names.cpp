#include "workspace/entry_names.h"

#include <unicode/ucasemap.h>

#include <array>
#include <memory>

namespace tavro::workspace {
namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One case map for the process: its root locale gives the language-neutral
// full mapping, and a const map may be used from several threads at once.
const UCaseMap* root_case_map() {
  static const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* made = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    return std::unique_ptr<UCaseMap, decltype(&ucasemap_close)>(U_SUCCESS(status) ? made : nullptr,
                                                                &ucasemap_close);
  }();
  return map.get();
}

std::string ascii_lower(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string lower_case(std::string_view name) {
  // Plain ASCII names, nearly all of them, lower-case the same way under the
  // full mapping; only the others go through the Unicode tables.
  if (is_ascii(name)) return ascii_lower(name);
  const UCaseMap* map = root_case_map();
  if (!map) return ascii_lower(name);
  // Lower-casing grows a UTF-8 text by at most half again (U+0130, two bytes,
  // becomes three); the second try takes the size ICU asked for.
  std::string out(name.size() + name.size() / 2 + 4, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), name.data(),
                             static_cast<int32_t>(name.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return ascii_lower(name);
}

bool has_markdown_ending(std::string_view lowered) {
  constexpr std::array<std::string_view, 3> kEndings = {".md", ".markdown", ".mdown"};
  for (const auto ending : kEndings)
    if (lowered.ends_with(ending)) return true;
  return false;
}

bool is_markdown_name(std::string_view name) {
  if (!is_ascii(name)) return has_markdown_ending(lower_case(name));
  // The common case, without a copy: only the last few letters matter.
  char tail[9];
  const size_t n = name.size() < sizeof tail ? name.size() : sizeof tail;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[name.size() - n + i];
    tail[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return has_markdown_ending(std::string_view(tail, n));
}

bool is_hidden_name(std::string_view name) { return name.starts_with('.'); }

bool is_skipped_name(std::string_view name) {
  return is_hidden_name(name) || name == "node_modules";
}

}  // namespace tavro::workspace
