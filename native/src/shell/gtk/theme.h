#pragma once
// The application's dark preference. GTK 3 has one for the whole
// application, so every window is given the same theme.
#include <gtk/gtk.h>

#include "shell/shell.h"

namespace tavro::shell {

class ThemePreference {
 public:
  // Reads the desktop's preference; GTK must be running.
  void read_desktop();
  // Light or dark, or back to the desktop's preference.
  void apply(Theme theme);

 private:
  gboolean desktop_prefers_dark_ = FALSE;
  gboolean prefers_dark_ = FALSE;  // the preference in force: the desktop's, then the last set
};

}  // namespace tavro::shell
