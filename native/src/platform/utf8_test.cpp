// Validation and lossy decoding of UTF-8 read from disk.
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

// The search resumes one byte past each match. That cannot count a replacement twice, since the
// lead byte of U+FFFD does not occur again inside its three bytes.
size_t replacements(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find(kFffd); at != std::string_view::npos; at = text.find(kFffd, at + 1))
    ++count;
  return count;
}

TEST(Utf8, InvalidSequencesAreReplacedByMaximalSubpart) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t replaced;
    std::string rest;  // the text with the replacements taken out
  };
  // A start that could still have become a character is replaced as one unit: E2 82 cut off by 'z'
  // gives 1. F0 cannot be followed by 80, so F0 stands alone and each stray 80 adds another: F0 80
  // 80 gives 3.
  const Case cases[] = {
      {"truncated two-byte at the end", "a\xC3", 1, "a"},
      {"truncated three-byte", "\xE2\x82z", 1, "z"},
      {"overlong lead C0", "\xC0\xAF", 2, ""},
      {"F0 with a low second byte", "\xF0\x80\x80", 3, ""},
      {"surrogate", "\xED\xA0\x80", 3, ""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 4, ""},
      {"lone continuation", "\x80x", 1, "x"},
      {"FF", "\xFF", 1, ""},
      {"cut by an ASCII byte", "\xE1\x80\x41", 1, "A"},
      {"valid around invalid", "\xC3\xA9\xFF\xF0\x9F\x8E\x89", 1, "\xC3\xA9\xF0\x9F\x8E\x89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(is_valid_utf8(c.bytes));
    const std::string text = utf8_lossy(c.bytes);
    EXPECT_TRUE(is_valid_utf8(text));
    EXPECT_EQ(replacements(text), c.replaced);
    std::string rest = text;
    for (size_t at; (at = rest.find(kFffd)) != std::string::npos;) rest.erase(at, kFffd.size());
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(Utf8, ValidTextIsKept) {
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal with NUL bytes; as a plain C string it would end
  // at its first byte and test only the empty text again.
  const std::string texts[] = {
      "",
      "plain ascii that is longer than eight bytes",
      "\0nul\0"s,
      "\xEF\xBB\xBF\xC3\xA9\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
  };
  for (const auto& t : texts) {
    EXPECT_TRUE(is_valid_utf8(t));
    EXPECT_EQ(utf8_lossy(t), t);
  }
}

// Long runs of ASCII are looked at sixteen bytes at a time: a byte is found
// wherever it falls in or across those blocks.
TEST(Utf8, EveryPlaceInALongTextIsLookedAt) {
  // Places 0 to 39 cover the first two blocks of sixteen, both of their edges and half of the
  // third block.
  for (size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    std::string text(48, 'a');
    text.insert(at, "\xFF");
    EXPECT_FALSE(is_valid_utf8(text));
    EXPECT_EQ(utf8_lossy(text),
              std::string(at, 'a') + std::string(kFffd) + std::string(48 - at, 'a'));
    // The bad byte becomes a CR, which is valid alone; then an LF follows it. At place 15 the pair
    // straddles the first two blocks.
    text[at] = '\r';
    EXPECT_TRUE(is_valid_utf8(text));
    text.insert(at + 1, "\n");
    EXPECT_EQ(scan_text(text).has_crlf, true);
    text.replace(at, 2, "\xC3\xA9");
    EXPECT_TRUE(is_valid_utf8(text));
    EXPECT_FALSE(scan_text(text).has_crlf);
  }
}

TEST(Utf8, OneScanTellsValidityAndCrLf) {
  struct Case {
    const char* text;
    bool valid;
    bool crlf;
  };
  // In CR CR LF the first CR leads to no pair but the second does. A pair after the FF byte goes
  // unreported, while one before it is still reported.
  const Case cases[] = {
      {"", true, false},
      {"a\nb", true, false},
      {"a\r\nb", true, true},
      {"a\rb\r", true, false},
      {"ends with CR\r", true, false},
      {"\r\r\n", true, true},
      {"lone CR first\r then CR LF later in a longer line\r\n", true, true},
      {"\xC3\xA9 before\r\n", true, true},
      {"\xFF before\r\n", false, false},
      {"after\r\n\xFF", false, true},
      {"\r\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TextFacts facts = scan_text(c.text);
    EXPECT_EQ(facts.valid_utf8, c.valid);
    EXPECT_EQ(facts.has_crlf, c.crlf);
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace tavro::platform
