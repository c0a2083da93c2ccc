// The written forms of a settings record.
#include "settings/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/reader.h"

namespace tavro::settings {
namespace {

TEST(SettingsWriter, DefaultForms) {
  EXPECT_EQ(pretty_form(Settings{}),
            "{\n"
            "  \"theme\": \"system\",\n"
            "  \"developerMode\": false,\n"
            "  \"zoom\": 1.0,\n"
            "  \"textWidth\": \"narrow\"\n"
            "}");
  EXPECT_EQ(compact_form(Settings{}),
            R"({"theme":"system","developerMode":false,"zoom":1.0,"textWidth":"narrow"})");
  // Comparing dumped text rather than Json values also pins the key order and the spelling of the
  // zoom, so the Json value and compact_form must agree byte for byte.
  EXPECT_EQ(settings_to_json(Settings{}).dump(), compact_form(Settings{}));
}

TEST(SettingsWriter, EveryValueIsWrittenByName) {
  const Settings s{ThemeMode::Dark, true, 1.25, TextWidth::Full};
  EXPECT_EQ(compact_form(s),
            R"({"theme":"dark","developerMode":true,"zoom":1.25,"textWidth":"full"})");
  const Settings t{ThemeMode::Light, false, 1, TextWidth::Wide};
  EXPECT_EQ(compact_form(t),
            R"({"theme":"light","developerMode":false,"zoom":1.0,"textWidth":"wide"})");
  // Here both sides are Json values, so this checks the content that compact_form carries, not its
  // spacing.
  EXPECT_EQ(settings_to_json(s), Json::parse(compact_form(s)));
}

TEST(SettingsWriter, ZoomIsTheShortestDecimalThatReadsBack) {
  struct Case {
    double zoom;
    const char* text;
  };
  // The pairs around each threshold matter most: 0.0001 stays plain while 0.00001 becomes 1e-5,
  // and 1e15 is written out in full while 1e16 takes an exponent. A plain whole number gains ".0",
  // an exponent form does not.
  const Case cases[] = {
      {1, "1.0"},
      {2, "2.0"},
      {10, "10.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {1.25, "1.25"},
      {0.67, "0.67"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100000, "100000.0"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_zoom(c.zoom), c.text);
    const double back = Json::parse(format_zoom(c.zoom)).get<double>();
    EXPECT_EQ(back, c.zoom);
    // -0.0 == 0.0 holds, so the comparison above would accept a lost minus sign; only the sign bit
    // tells the two apart.
    EXPECT_EQ(std::signbit(back), std::signbit(c.zoom));
  }
}

TEST(SettingsWriter, WholeZoomFromTheFileIsWrittenBackWithAFraction) {
  // The 2 is an integer in JSON and must come back as a double. The three keys left out take their
  // defaults, which the expected text below shows.
  const auto read = read_settings_text(R"({"zoom": 2})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(pretty_form(*read),
            "{\n  \"theme\": \"system\",\n  \"developerMode\": false,\n  \"zoom\": 2.0,\n  "
            "\"textWidth\": \"narrow\"\n}");
}

TEST(SettingsWriter, WrittenFormsReadBack) {
  const Settings samples[] = {
      {},
      {ThemeMode::Dark, true, 0.67, TextWidth::Wide},
      {ThemeMode::Light, false, 1e300, TextWidth::Full},
  };
  for (const auto& s : samples) {
    // A failed read holds no value and so compares unequal to s, which makes a separate
    // has_value() check unnecessary.
    EXPECT_EQ(read_settings_text(pretty_form(s)), s);
    EXPECT_EQ(read_settings_text(compact_form(s)), s);
  }
}

}  // namespace
}  // namespace tavro::settings
