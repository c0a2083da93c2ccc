#pragma once
// Keeping a window's web view on the app's page: navigations elsewhere are
// refused, new-window requests ignored, a page whose web process ended
// unexpectedly is loaded again (with one line on standard error), and a
// page that starts over starts without subscriptions, so a broken page can
// never keep its window from closing.
#include "shell/gtk/window.h"

namespace tavro::shell {

// Connects the view's handlers, with the window as their data.
void guard_navigation(AppWindow& window);

}  // namespace tavro::shell
