/*
 * Decides whether a window may check for updates now, from a flag shared within the process and a
 * time stored on disk between runs. The flag is taken first, so concurrent callers never both
 * reach the file. The stored text is read leniently: what is not a plain number counts as time 0,
 * which leads to a grant rather than an error.
 */
#include "updates/claim.h"

#include <chrono>
#include <string>

#include "platform/file_io.h"
#include "platform/utf8.h"

namespace tavro::updates {
namespace {

// Unicode White_Space, as code points.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The length of the UTF-8 sequence that starts at s[i] (s is valid UTF-8).
std::size_t sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Joins the payload bits of exactly one sequence. For example E3 80 80 gives 0x3 << 12 with two
// zero tails, which is U+3000.
char32_t decode(std::string_view s) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
  };
  switch (s.size()) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    const auto n = sequence_length(static_cast<unsigned char>(s[0]));
    if (!is_white_space(decode(s.substr(0, n)))) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so that the last character
    // is decoded whole.
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(decode(s.substr(start)))) break;
    s = s.substr(0, start);
  }
  return s;
}

}  // namespace

std::uint64_t read_last_check(std::string_view content) {
  // Must come before `trim`, which trusts lead bytes for its lengths and would index past the end
  // of a cut-off sequence.
  if (!platform::is_valid_utf8(content)) return 0;
  std::string_view s = trim(content);
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

bool claim_update_check(std::atomic<bool>& claimed,
                        const std::optional<std::filesystem::path>& config_dir, std::uint64_t now) {
  // The flag stays set even when the stored time refuses the claim below, so a process gets one
  // attempt.
  if (claimed.exchange(true)) return false;
  if (!config_dir) return true;
  const auto file = *config_dir / kLastCheckFile;
  const auto content = platform::read_regular_file(file.string());
  const std::uint64_t last = content ? read_last_check(*content) : 0;
  // A stored time in the future counts as no time elapsed; the unsigned subtraction would
  // otherwise wrap to a huge value and grant the claim.
  const std::uint64_t elapsed = last > now ? 0 : now - last;
  if (elapsed < kClaimIntervalSeconds) return false;
  // Errors in recording the time are ignored: the claim is still granted, but a later process may
  // then be granted one the same day.
  std::error_code ignored;
  std::filesystem::create_directories(*config_dir, ignored);
  (void)platform::write_file(file.string(), std::to_string(now));
  return true;
}

}  // namespace tavro::updates
