/*
 * Turns the two enums into the names used in the written record and bounds the zoom that windows
 * get, without any shared state.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cmath>

namespace tavro::settings {

std::string_view theme_name(ThemeMode theme) {
  switch (theme) {
    case ThemeMode::Light:
      return "light";
    case ThemeMode::Dark:
      return "dark";
    case ThemeMode::System:
      break;
  }
  return "system";
}

std::string_view text_width_name(TextWidth width) {
  switch (width) {
    case TextWidth::Wide:
      return "wide";
    case TextWidth::Full:
      return "full";
    case TextWidth::Narrow:
      break;
  }
  return "narrow";
}

double effective_zoom(double zoom) {
  // Clamping would let NaN through and turn infinity into 3.0.
  if (!std::isfinite(zoom)) return 1.0;
  return std::clamp(zoom, 0.5, 3.0);
}

}  // namespace tavro::settings
