#include "shell/gtk/context_menu.h"

#include <vector>

#include "shell/gtk/signals.h"

namespace tavro::shell {

bool keeps_context_action(WebKitContextMenuAction action, bool developer_tools) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:  // a submenu, kept whole
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:        // a submenu, kept whole
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return developer_tools;
    default:  // navigation, links, images, media, fonts, WebKit's own extras
      return false;
  }
}

void keep_editing_items(WebKitContextMenu* menu, bool developer_tools) {
  std::vector<WebKitContextMenuItem*> drop;
  bool after_item = false;  // a kept item came since the last kept separator
  WebKitContextMenuItem* open_separator = nullptr;  // kept, with no item after it yet
  for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    if (webkit_context_menu_item_is_separator(item)) {
      // One separator between two runs of items: none first, none doubled.
      if (after_item)
        open_separator = item;
      else
        drop.push_back(item);
      after_item = false;
    } else if (keeps_context_action(webkit_context_menu_item_get_stock_action(item),
                                    developer_tools)) {
      after_item = true;
      open_separator = nullptr;
    } else {
      drop.push_back(item);
    }
  }
  if (open_separator) drop.push_back(open_separator);  // none last
  for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
}

namespace {

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult*, gpointer) {
  const bool developer_tools =
      webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
  keep_editing_items(menu, developer_tools);
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: nothing to show
}

}  // namespace

void filter_context_menu(WebKitWebView* view) {
  connect_signal(view, "context-menu", on_context_menu);
}

}  // namespace tavro::shell
