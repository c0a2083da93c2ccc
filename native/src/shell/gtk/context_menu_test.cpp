// The right-click menu keeps only what editing text needs, and "Inspect
// Element" only with the developer tools on; separators never stand first,
// last or doubled.
#include "shell/gtk/context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/glib_holders.h"

namespace tavro::shell {
namespace {

// An ordinary action value stands in for separators, so that offered and expected menus can be
// written and compared as flat lists.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// A menu of these stock actions, kSeparator standing for a separator.
WebKitContextMenu* menu_of(const std::vector<WebKitContextMenuAction>& actions) {
  // The caller owns the returned menu; the test hands it to adopt, which releases it at the end of
  // each case.
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto action : actions)
    webkit_context_menu_append(menu, action == kSeparator
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  return menu;
}

// Reads a menu back in the notation menu_of takes, so a menu that loses nothing gives back the
// list it was built from.
std::vector<WebKitContextMenuAction> actions_of(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> out;
  for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    // Separators are recognised by their own query, not by their stock action, just as the filter
    // does it.
    out.push_back(webkit_context_menu_item_is_separator(item)
                      ? kSeparator
                      : webkit_context_menu_item_get_stock_action(item));
  }
  return out;
}

// Runs each offered menu through the filter and compares what is left, order included.
TEST(ContextMenu, KeepsTheEditingItemsAndInspectOnlyWithDeveloperTools) {
  using A = WebKitContextMenuAction;
  // The last separator stands before "Inspect Element" alone. With the tools off that item goes,
  // so the separator would end the menu and must go too: 15 entries become 13.
  const std::vector<A> editable = {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
                                   kSeparator,
                                   WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
                                   WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
                                   kSeparator,
                                   WEBKIT_CONTEXT_MENU_ACTION_CUT,
                                   WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                   WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                                   WEBKIT_CONTEXT_MENU_ACTION_DELETE,
                                   kSeparator,
                                   WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
                                   kSeparator,
                                   WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
                                   kSeparator,
                                   WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
  // Nothing before the separator is kept, so it must go even when "Inspect Element" stays after
  // it. The tools decide between an empty menu and a single item.
  const std::vector<A> page = {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
                               WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                               WEBKIT_CONTEXT_MENU_ACTION_STOP,
                               WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                               kSeparator,
                               WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
  // Covers separators on both sides of one kept item: the first two follow only removed items and
  // are dropped at once, while the last is held open after "Copy" and dropped when the loop ends.
  // Copying a link or an image is a different action from copying text and does not stay.
  const std::vector<A> link_and_image = {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
                                         WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
                                         WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                                         WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
                                         kSeparator,
                                         WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
                                         WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
                                         kSeparator,
                                         WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                         kSeparator};
  const struct {
    const char* name;
    std::vector<A> offered;
    bool developer_tools;
    std::vector<A> kept;
  } cases[] = {
      {"text, developer tools off",
       editable,
       false,
       {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
        kSeparator, WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI}},
      {"text, developer tools on", editable, true, editable},
      {"the page, developer tools off", page, false, {}},
      {"the page, developer tools on", page, true, {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
      {"a link and an image", link_and_image, false, {WEBKIT_CONTEXT_MENU_ACTION_COPY}},
  };
  for (const auto& c : cases) {
    const auto menu = platform::adopt(menu_of(c.offered));
    keep_editing_items(menu.get(), c.developer_tools);
    // The case name is printed on a mismatch, as all cases share this one line.
    EXPECT_EQ(actions_of(menu.get()), c.kept) << c.name;
  }
}

}  // namespace
}  // namespace tavro::shell
