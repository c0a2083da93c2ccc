#include "shell/gtk/theme.h"

namespace tavro::shell {

void ThemePreference::read_desktop() {
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               &desktop_prefers_dark_, nullptr);
  prefers_dark_ = desktop_prefers_dark_;
}

void ThemePreference::apply(Theme theme) {
  const gboolean dark = theme == Theme::Dark    ? TRUE
                        : theme == Theme::Light ? FALSE
                                                : desktop_prefers_dark_;
  // Setting the preference reloads the whole theme, even to the value it
  // already has, which costs the main loop tens of milliseconds (at start-up,
  // while the first page loads): it is set only when it changes.
  if (dark == prefers_dark_) return;
  prefers_dark_ = dark;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace tavro::shell
