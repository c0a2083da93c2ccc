#pragma once
// The user's settings: one record for the whole application, kept in
// "settings.json" in the app configuration folder. Fields are declared in the
// order of the keys of every written form.
#include <string_view>

namespace tavro::settings {

enum class ThemeMode { System, Light, Dark };
enum class TextWidth { Narrow, Wide, Full };

struct Settings {
  ThemeMode theme = ThemeMode::System;
  bool developer_mode = false;
  double zoom = 1.0;  // kept as given; only its effect is clamped
  TextWidth text_width = TextWidth::Narrow;

  bool operator==(const Settings&) const = default;
};

std::string_view theme_name(ThemeMode theme);
std::string_view text_width_name(TextWidth width);

// The zoom that takes effect: 1.0 for a value that is not finite, otherwise
// the value clamped to 0.5 … 3.0.
double effective_zoom(double zoom);

}  // namespace tavro::settings
