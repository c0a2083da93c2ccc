// Reading settings records: the file text and the command argument.
#include "settings/reader.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavro::settings {
namespace {

// Fills the record by position, so the parameters must keep the order in which Settings declares
// its fields.
Settings make(ThemeMode theme, bool dev, double zoom, TextWidth width) {
  return {theme, dev, zoom, width};
}

// Reads each text once. A row without an expected record checks only that the text is refused, not
// how the refusal is worded.
TEST(SettingsReader, FileTexts) {
  using T = ThemeMode;
  using W = TextWidth;
  // Follows the initialisers in Settings. The rows built with make spell out false, 1 and Narrow
  // themselves, so a changed default has to be carried into them by hand.
  const Settings defaults;
  struct Case {
    std::string text;
    std::optional<Settings> expected;  // none: unreadable
  };
  // The readable texts come first, the refused ones after the blank line. Among the refused, a
  // known key given twice fails even when both values agree, 1e400 fails because it overflows a
  // double, and a fifth array value fails even when it is null. 18446744073709551615 is above the
  // signed 64-bit range and must still come out as a double.
  const Case cases[] = {
      {"{}", defaults},
      {"{\n  \"theme\": \"system\",\n  \"developerMode\": false,\n  \"zoom\": 1.0,\n  "
       "\"textWidth\": \"narrow\"\n}",
       defaults},
      {" \t\r\n{\"theme\":\"dark\"}\n\t \r", make(T::Dark, false, 1, W::Narrow)},
      {"{\"zoom\": 2}", make(T::System, false, 2, W::Narrow)},
      {"{\"theme\":\"light\",\"developerMode\":true,\"zoom\":0.67,\"textWidth\":\"full\"}",
       make(T::Light, true, 0.67, W::Full)},
      {"{\"textWidth\":\"wide\",\"zoom\":-3,\"theme\":\"dark\"}",
       make(T::Dark, false, -3, W::Wide)},
      // Unknown keys are skipped with their values, even given twice or
      // holding a known key twice; keys match case and all.
      {"{\"extra\":[1,{\"theme\":0}],\"Theme\":\"bad\",\"extra\":null,\"developerMode\":true}",
       make(T::System, true, 1, W::Narrow)},
      {"{\"x\":{\"theme\":1,\"theme\":2},\"theme\":\"dark\"}", make(T::Dark, false, 1, W::Narrow)},
      {"{\"theme\":{\"dark\":null}}", make(T::Dark, false, 1, W::Narrow)},
      {"{\"textWidth\":{\"wide\":null}}", make(T::System, false, 1, W::Wide)},
      {"[]", defaults},
      {"[\"light\"]", make(T::Light, false, 1, W::Narrow)},
      {"[{\"dark\":null},true,1.5,\"full\"]", make(T::Dark, true, 1.5, W::Full)},
      {"{\"zoom\":18446744073709551615}",
       make(T::System, false, 18446744073709551615.0, W::Narrow)},

      {"\xEF\xBB\xBF{\"theme\":\"dark\"}", std::nullopt},
      {"{\"theme\":\"dark\"} x", std::nullopt},
      {"{\"theme\":\"dark\"}{}", std::nullopt},
      {"{\"theme\":\"dark\",\"theme\":\"dark\"}", std::nullopt},
      {"{\"zoom\":1,\"theme\":\"dark\",\"zoom\":1}", std::nullopt},
      {"{\"theme\":\"Dark\"}", std::nullopt},
      {"{\"theme\":null}", std::nullopt},
      {"{\"theme\":1}", std::nullopt},
      {"{\"theme\":{\"dark\":1}}", std::nullopt},
      {"{\"theme\":{}}", std::nullopt},
      {"{\"theme\":{\"dark\":null,\"light\":null}}", std::nullopt},
      {"{\"theme\":{\"dark\":null,\"dark\":null}}", std::nullopt},
      {"[{\"dark\":null,\"dark\":null}]", std::nullopt},
      {"{\"textWidth\":\"medium\"}", std::nullopt},
      {"{\"developerMode\":\"true\"}", std::nullopt},
      {"{\"developerMode\":1}", std::nullopt},
      {"{\"developerMode\":null}", std::nullopt},
      {"{\"zoom\":null}", std::nullopt},
      {"{\"zoom\":\"2\"}", std::nullopt},
      {"{\"zoom\":1e400}", std::nullopt},
      {"[\"dark\",true,1.5,\"full\",null]", std::nullopt},
      {"[true]", std::nullopt},
      {"\"dark\"", std::nullopt},
      {"null", std::nullopt},
      {"", std::nullopt},
      {"{\"theme\":\"dark\",}", std::nullopt},
      {"{\"theme\":\"d\xff\"}", std::nullopt},
      {"// c\n{}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_settings_text(c.text);
    if (c.expected) {
      // Reading the value of a failed result is undefined, so this has to stop the test before the
      // comparison; the rows after it then go unchecked.
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, *c.expected);
    } else {
      EXPECT_FALSE(read.has_value());
    }
  }
}

TEST(SettingsReader, AnyByteAfterTheValueMakesTheFileMalformed) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r') continue;
    // Adding a char appends exactly one byte, zero included; as a C string the zero byte would
    // vanish and the text would be readable.
    const std::string text = std::string("{\"theme\":\"dark\"}") + static_cast<char>(byte);
    // The byte must be refused at the very end, before a second value and before whitespace, so
    // what follows cannot hide it. With the four whitespace bytes left out, that makes 252 times 3
    // texts.
    for (const std::string& tail : {std::string(), std::string("{}"), std::string(" \n")}) {
      SCOPED_TRACE("byte " + std::to_string(byte) + " then " + ::testing::PrintToString(tail));
      EXPECT_FALSE(read_settings_text(text + tail).has_value());
    }
  }
  // Whitespace alone after the value is fine, and so is a NUL nowhere.
  EXPECT_TRUE(read_settings_text("{\"theme\":\"dark\"} \t\r\n").has_value());
}

// Comparing the result directly with a record is true only when the read succeeded, so a refusal
// fails here too.
TEST(SettingsReader, ArgumentValues) {
  EXPECT_EQ(read_settings_value(Json::parse(R"({"theme":"dark","zoom":2,"other":[]})")),
            make(ThemeMode::Dark, false, 2, TextWidth::Narrow));
  // A short array fills from the front: zoom and text width keep 1 and Narrow.
  EXPECT_EQ(read_settings_value(Json::parse(R"(["light",true])")),
            make(ThemeMode::Light, true, 1, TextWidth::Narrow));
  // Each of these is well-formed JSON, so the refusal comes from the settings reader and not from
  // the parse.
  const char* refused[] = {R"({"theme":"Dark"})", R"([1,2,3,4,5])", R"("dark")", R"(7)",
                           R"({"developerMode":"true"})"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    const auto read = read_settings_value(Json::parse(text));
    ASSERT_FALSE(read.has_value());
    EXPECT_FALSE(read.error().empty());
  }
}

}  // namespace
}  // namespace tavro::settings
