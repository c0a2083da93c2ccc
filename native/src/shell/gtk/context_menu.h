#pragma once
// The web view's right-click menu: only what editing text needs (cut, copy,
// paste, delete, select all, spelling, input methods, emoji), and WebKit's
// "Inspect Element" only while the developer tools are on. Navigation,
// links, images, media and reloading never show: the page is the app itself.
#include <webkit2/webkit2.h>

namespace tavro::shell {

// Whether an item of this stock action stays in the menu.
bool keeps_context_action(WebKitContextMenuAction action, bool developer_tools);

// Removes every other item, and the separators that would then stand first,
// last or next to another.
void keep_editing_items(WebKitContextMenu* menu, bool developer_tools);

// Filters every right-click menu of the view by the view's developer-tools
// setting at the time it opens; an empty menu is not shown.
void filter_context_menu(WebKitWebView* view);

}  // namespace tavro::shell
