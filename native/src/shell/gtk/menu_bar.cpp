/*
 * Turns the menu description into GTK widgets by walking it recursively, and ties each activatable
 * item to an action. All actions of one bar share a context holding the listener, accelerator
 * group, window and web view, so they stay usable however long GTK keeps the item. A plain item
 * sends its id to the listener, while edit and About items act directly on the view or window.
 * Destroying the bar empties the context, except for the listener, and takes its accelerators off
 * the window. Accelerator texts are parsed separately, and one that fails to parse leaves its item
 * unbound.
 */
#include "shell/gtk/menu_bar.h"

#include <memory>
#include <string_view>
#include <vector>

#include "platform/glib_holders.h"
#include "shell/gtk/signals.h"

namespace tavro::shell {
namespace {

using Activate = std::function<void(const std::string&)>;

// What every item of one bar shares.
struct BarContext {
  Activate on_activate;
  // Doubles as the sign that the bar is live: the destroy handler empties it and does nothing when
  // it finds it empty.
  platform::GObjectPtr<GtkAccelGroup> accel_group;
  platform::GObjectPtr<GtkWindow> window;
  WebKitWebView* view = nullptr;  // cleared if the view goes first
};

struct EditItem {
  const char* label;
  const char* shortcut;
  const char* command;
};

// Called for the six edit kinds only, so the default branch stands for SelectAll. The returned
// pointers are string literals and need no owner.
EditItem edit_item(Predefined kind) {
  switch (kind) {
    case Predefined::Undo:
      return {"Undo", "Ctrl+Z", WEBKIT_EDITING_COMMAND_UNDO};
    case Predefined::Redo:
      return {"Redo", "Ctrl+Shift+Z", WEBKIT_EDITING_COMMAND_REDO};
    case Predefined::Cut:
      return {"Cut", "Ctrl+X", WEBKIT_EDITING_COMMAND_CUT};
    case Predefined::Copy:
      return {"Copy", "Ctrl+C", WEBKIT_EDITING_COMMAND_COPY};
    case Predefined::Paste:
      return {"Paste", "Ctrl+V", WEBKIT_EDITING_COMMAND_PASTE};
    default:
      return {"Select All", "Ctrl+A", WEBKIT_EDITING_COMMAND_SELECT_ALL};
  }
}

// Runs `action` on "activate"; the action is owned by the signal connection.
template <class F>
void on_activate(GtkWidget* widget, F action) {
  // The plus turns the captureless lambda into a plain function pointer, as a C signal needs; the
  // action itself travels through the data pointer.
  connect_signal(
      widget, "activate", +[](GtkWidget*, gpointer data) { (*static_cast<F*>(data))(); },
      std::make_unique<F>(std::move(action)));
}

// An item whose label shows a shortcut at the right edge without binding it.
GtkWidget* shown_shortcut_item(std::string_view text, std::string_view shortcut) {
  // Created without a label, because the box added below takes the label's place as the item's
  // only child.
  GtkWidget* widget = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
  GtkWidget* label = gtk_label_new(std::string(text).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_widget_set_hexpand(label, TRUE);
  GtkWidget* keys = gtk_label_new(std::string(shortcut).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(keys), "dim-label");
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(box), keys, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(widget), box);
  return widget;
}

void show_about(GtkWindow* parent, const AboutInfo& about) {
  // Borrows the strings of `about`, which must outlive the call, and ends with a null as GTK
  // expects of a string array.
  std::vector<const char*> authors;
  for (const auto& a : about.authors) authors.push_back(a.c_str());
  authors.push_back(nullptr);
  gtk_show_about_dialog(parent, "program-name", about.name.c_str(), "version",
                        about.version.c_str(), "comments", about.comments.c_str(), "authors",
                        authors.data(), "website", about.website.c_str(), "website-label",
                        about.website_label.c_str(), nullptr);
}

// Predefined kinds are settled first, so their children and accelerator are ignored. Then an item
// with children becomes a submenu, and anything left is a plain item that reports its id.
GtkWidget* build_item(const MenuItem& item, const std::shared_ptr<BarContext>& bar) {
  switch (item.predefined) {
    case Predefined::Separator:
      return gtk_separator_menu_item_new();
    case Predefined::About: {
      GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
      // Copies the About data into the action, so the item does not depend on the menu description
      // after the build.
      on_activate(widget, [bar, about = item.about] { show_about(bar->window.get(), about); });
      return widget;
    }
    case Predefined::Undo:
    case Predefined::Redo:
    case Predefined::Cut:
    case Predefined::Copy:
    case Predefined::Paste:
    case Predefined::SelectAll: {
      const EditItem edit = edit_item(item.predefined);
      GtkWidget* widget = shown_shortcut_item(edit.label, edit.shortcut);
      on_activate(widget, [bar, command = edit.command] {
        // The view may be null from the start or be destroyed before the bar; the item then does
        // nothing.
        if (bar->view) webkit_web_view_execute_editing_command(bar->view, command);
      });
      return widget;
    }
    case Predefined::None:
      break;
  }
  if (!item.children.empty()) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), bar->accel_group.get());
    for (const auto& child : item.children)
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), build_item(child, bar));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    return widget;
  }
  GtkWidget* widget;
  // Only the first TAB splits: "Find\tCtrl+F" shows "Find" on the left and "Ctrl+F" on the right,
  // with no key bound by it.
  if (const auto tab = item.label.find('\t'); tab != std::string::npos) {
    widget = shown_shortcut_item(std::string_view(item.label).substr(0, tab),
                                 std::string_view(item.label).substr(tab + 1));
  } else {
    widget = gtk_menu_item_new_with_label(item.label.c_str());
  }
  // Binding is separate from the label, so an item whose accelerator does not parse can still be
  // clicked.
  if (!item.accelerator.empty()) {
    if (const auto accel = parse_accelerator(item.accelerator))
      gtk_widget_add_accelerator(widget, "activate", bar->accel_group.get(), accel->key,
                                 accel->modifiers, GTK_ACCEL_VISIBLE);
  }
  on_activate(widget, [bar, id = item.id] { bar->on_activate(id); });
  return widget;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(const std::string& text) {
  Accelerator out;
  std::string_view rest = text;
  for (;;) {
    // With "Ctrl++" the first plus is at 4 of 6 characters, so "Ctrl" is taken as a modifier. The
    // rest is "+", whose plus is also its last character, so the loop ends with it as the key.
    const size_t plus = rest.find('+');
    // A trailing "+" after another "+" names the plus key itself.
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    const std::string_view part = rest.substr(0, plus);
    if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control")
      out.modifiers = GdkModifierType(out.modifiers | GDK_CONTROL_MASK);
    else if (part == "Shift")
      out.modifiers = GdkModifierType(out.modifiers | GDK_SHIFT_MASK);
    else if (part == "Alt")
      out.modifiers = GdkModifierType(out.modifiers | GDK_MOD1_MASK);
    else if (part == "Super")
      out.modifiers = GdkModifierType(out.modifiers | GDK_SUPER_MASK);
    else
      return std::nullopt;
    rest.remove_prefix(plus + 1);
  }
  if (rest.empty()) return std::nullopt;
  if (rest.size() == 1) {
    // Lower-cased so that "S" and "s" mean the same key; Shift counts only when it is written out.
    out.key = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(rest[0])));
  } else if (rest == "Plus") {
    out.key = GDK_KEY_plus;
  } else if (rest == "Minus") {
    out.key = GDK_KEY_minus;
  } else {
    out.key = gdk_keyval_from_name(std::string(rest).c_str());
  }
  // GDK answers an unknown name with VoidSymbol. "CmdOrCtrl+" ends here too: the loop stops at its
  // trailing plus and the whole text is looked up as a name.
  if (out.key == 0 || out.key == GDK_KEY_VoidSymbol) return std::nullopt;
  return out;
}

GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* window, WebKitWebView* view,
                          std::function<void(const std::string& id)> on_activate) {
  auto bar = std::make_shared<BarContext>();
  bar->on_activate = std::move(on_activate);
  bar->accel_group = platform::adopt(gtk_accel_group_new());
  bar->window = platform::retain(window);
  bar->view = view;
  // GObject writes null into this field when the view goes, so the context must stay at its
  // address until the pointer is unregistered on destroy.
  if (view) g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&bar->view));
  gtk_window_add_accel_group(window, bar->accel_group.get());

  GtkWidget* widget = gtk_menu_bar_new();
  for (const auto& submenu : menu.submenus)
    gtk_menu_shell_append(GTK_MENU_SHELL(widget), build_item(submenu, bar));

  // A replaced bar takes its accelerators with it.
  connect_signal(
      widget, "destroy",
      +[](GtkWidget*, gpointer data) {
        BarContext& b = **static_cast<std::shared_ptr<BarContext>*>(data);
        // GTK may emit "destroy" more than once for a widget; a second run must not remove the
        // group again.
        if (!b.accel_group) return;
        gtk_window_remove_accel_group(b.window.get(), b.accel_group.get());
        b.accel_group.reset();
        // A view that has already gone has cleared the field and ended the registration itself.
        if (b.view)
          g_object_remove_weak_pointer(G_OBJECT(b.view), reinterpret_cast<gpointer*>(&b.view));
        b.view = nullptr;
        // Dropped last, since removing the group needs the window. The item actions still share
        // the context, and would otherwise keep the window referenced.
        b.window.reset();
      },
      std::make_unique<std::shared_ptr<BarContext>>(bar));
  return widget;
}

}  // namespace tavro::shell
