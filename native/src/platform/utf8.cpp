#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace tavro::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Step {
  size_t length;  // bytes taken
  bool valid;     // a whole well-formed sequence; otherwise a maximal subpart
};

// The well-formed byte sequences: the lead byte fixes the length and the
// range the second byte must fall in; later bytes are plain 80..BF.
Step next_sequence(const unsigned char* p, size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {1, true};
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};  // 80..C1 and F5..FF never start a sequence
  }
  size_t taken = 1;
  for (; taken < length; ++taken) {
    if (taken >= left) return {taken, false};
    const unsigned char c = p[taken];
    const bool ok = taken == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return {taken, false};
  }
  return {length, true};
}

// Sixteen bytes as one value, compared all at once (SSE2 on x86-64, NEON on
// ARM, plain code elsewhere).
using Block = unsigned char __attribute__((vector_size(16)));

// How many of the bytes at p are plain ASCII, and not CR when `stop_at_cr`,
// counted sixteen at a time.
size_t plain_run(const unsigned char* p, size_t left, bool stop_at_cr) {
  size_t i = 0;
  const Block cr = Block{} + static_cast<unsigned char>('\r');
  for (; i + 16 <= left; i += 16) {
    Block block;
    std::memcpy(&block, p + i, 16);
    auto stop = block >= 0x80;
    if (stop_at_cr) stop |= block == cr;
    std::uint64_t halves[2];
    std::memcpy(halves, &stop, 16);
    if (halves[0] | halves[1]) break;
  }
  while (i < left && p[i] < 0x80 && !(stop_at_cr && p[i] == '\r')) ++i;
  return i;
}

TextFacts scan(std::string_view bytes, bool look_for_crlf) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  const size_t n = bytes.size();
  TextFacts facts{true, false};
  while (i < n) {
    i += plain_run(p + i, n - i, look_for_crlf && !facts.has_crlf);
    if (i >= n) break;
    if (p[i] == '\r') {
      facts.has_crlf = i + 1 < n && p[i + 1] == '\n';
      ++i;
      continue;
    }
    const Step step = next_sequence(p + i, n - i);
    if (!step.valid) return {false, facts.has_crlf};
    i += step.length;
  }
  return facts;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return scan(bytes, false).valid_utf8; }

TextFacts scan_text(std::string_view bytes) { return scan(bytes, true); }

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const size_t run = plain_run(p + i, n - i, false);
    out.append(bytes.substr(i, run));
    i += run;
    if (i >= n) break;
    const Step step = next_sequence(p + i, n - i);
    if (step.valid)
      out.append(bytes.substr(i, step.length));
    else
      out.append(kReplacement);
    i += step.length;
  }
  return out;
}

}  // namespace tavro::platform
