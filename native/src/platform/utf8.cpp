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

// How many of the bytes at p are plain ASCII, counted eight at a time.
size_t ascii_run(const unsigned char* p, size_t left) {
  size_t i = 0;
  for (; i + 8 <= left; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < left && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    i += ascii_run(p + i, n - i);
    if (i >= n) break;
    const Step step = next_sequence(p + i, n - i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const size_t run = ascii_run(p + i, n - i);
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
