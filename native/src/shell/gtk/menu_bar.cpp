#include "shell/gtk/menu_bar.h"

#include <memory>

namespace tavro::shell {
namespace {

using Activate = std::function<void(const std::string&)>;

GtkWidget* build_item(const MenuItem& item, const std::shared_ptr<Activate>& on_activate) {
  if (item.predefined == Predefined::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
  if (!item.children.empty()) {
    GtkWidget* submenu = gtk_menu_new();
    for (const auto& child : item.children)
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), build_item(child, on_activate));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    return widget;
  }
  auto* id = new std::string(item.id);
  g_object_set_data_full(G_OBJECT(widget), "tavro-id", id,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  auto* callback = new std::shared_ptr<Activate>(on_activate);
  g_signal_connect_data(
      widget, "activate",
      G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer data) {
        auto* item_id =
            static_cast<std::string*>(g_object_get_data(G_OBJECT(menu_item), "tavro-id"));
        (**static_cast<std::shared_ptr<Activate>*>(data))(*item_id);
      }),
      callback, [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Activate>*>(p); },
      GConnectFlags(0));
  return widget;
}

}  // namespace

GtkWidget* build_menu_bar(const Menu& menu, GtkWindow* /*window*/,
                          std::function<void(const std::string& id)> on_activate) {
  auto shared = std::make_shared<Activate>(std::move(on_activate));
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu.submenus)
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_item(submenu, shared));
  return bar;
}

}  // namespace tavro::shell
