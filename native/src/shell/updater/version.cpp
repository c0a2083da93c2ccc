/*
 * Orders two version texts by parsing both and comparing them field by field, from the three core
 * numbers to the pre-release identifiers. Parsing is strict: one bad part makes the whole text
 * unusable, and the comparison then gives none instead of a guess. Nothing is copied on the way,
 * since the parts are views into the caller's text.
 */
#include "shell/updater/version.h"

#include <cstdint>
#include <vector>

namespace tavro::shell::updater {
namespace {

struct Version {
  // Major, minor and patch, in the order they are compared.
  std::uint64_t core[3];
  std::vector<std::string_view> pre;  // empty: a release
};

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::uint64_t> numeric(std::string_view s) {
  // A leading zero is refused, but "0" itself is a number.
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. At 1844674407370955161 a next digit 5 still fits and
    // gives UINT64_MAX, while a 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Keeps empty parts, so "1..0" gives three and an empty text gives one; the callers then refuse
// the empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
      return false;
  return true;
}

std::optional<Version> parse(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  // Build metadata is cut off before the '-' is looked for, because it may contain one itself:
  // "1.0.0+a-b" has no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.'))
      if (!is_identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version v{};
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = split(text.substr(dash + 1), '.');
    for (auto part : v.pre)
      if (!is_identifier(part) || (is_digits(part) && !numeric(part))) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    const auto n = numeric(core[i]);
    if (!n) return std::nullopt;
    v.core[i] = *n;
  }
  return v;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const auto na = numeric(a), nb = numeric(b);
  if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  if (na) return -1;  // numeric identifiers sort before alphanumeric ones
  if (nb) return 1;
  // Both hold letters or hyphens here, so plain character order decides.
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  const auto va = parse(a), vb = parse(b);
  if (!va || !vb) return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
  // A pre-release sorts before the release of the same core.
  if (va->pre.empty() || vb->pre.empty())
    return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
  // Walks the shared identifiers; if all are equal, the shorter list is the older, as with "alpha"
  // and "alpha.1".
  for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
    if (const int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  if (va->pre.size() == vb->pre.size()) return 0;
  return va->pre.size() < vb->pre.size() ? -1 : 1;
}

}  // namespace tavro::shell::updater
