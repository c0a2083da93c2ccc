#pragma once
// Builds a window's GTK menu bar from the application menu.
//
// Items with an accelerator are bound through an accelerator group added to
// the window (and removed again when the bar is destroyed), so the key
// activates the item. Shortcuts written after a TAB in a label are only
// shown, so those keys reach the page. The predefined edit items act on the
// window's web view and show their usual keys without binding them, which
// leaves the keys to the editor in the page; About opens the About box.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/menu.h"

namespace tavro::shell {

GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* window, WebKitWebView* view,
                          std::function<void(const std::string& id)> on_activate);

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// "CmdOrCtrl+Shift+S" → the key and modifiers; none when it does not parse.
std::optional<Accelerator> parse_accelerator(const std::string& text);

}  // namespace tavro::shell
