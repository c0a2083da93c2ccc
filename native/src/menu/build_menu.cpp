/*
 * Builds the menu tree as plain values: small helpers make items, separators and submenus, one
 * function assembles each top-level menu, and build_menu puts them in order. Nothing is acted on
 * here; the ids are the link to on_menu_event, which compares them as text, so an id changed here
 * must be changed there too. Develop is the only part that depends on the developer mode, and the
 * About record passes unchanged into the last entry of Help.
 */
#include "menu/build_menu.h"

#include <cstdint>
#include <utility>

namespace tavro::menu {
namespace {

constexpr const char* kAuthor = "The Tavro developers";
constexpr const char* kWebsite = "https://tavro.org";
constexpr const char* kWebsiteLabel = "tavro.org";

// The Develop submenu's window sizes, in logical pixels; the last is the
// smallest a window may be.
struct WindowSize {
  uint32_t width;
  uint32_t height;
  const char* label;
};
// A new row is enough to add a size: develop_menu makes the id from the numbers, and the handler
// reads them back from it. The label is written by hand and must be kept equal to the numbers.
constexpr WindowSize kWindowSizes[] = {
    {1000, 640, "Resize Window to 1000 \u00d7 640 (screenshots)"},
    {1280, 800, "Resize Window to 1280 \u00d7 800"},
    {640, 420, "Resize Window to Minimum (640 \u00d7 420)"},
};

// Without an accelerator the field stays empty, which the menu test's outline treats as no
// shortcut.
shell::MenuItem item(std::string id, std::string label, std::string accelerator = {}) {
  shell::MenuItem out;
  out.id = std::move(id);
  out.label = std::move(label);
  out.accelerator = std::move(accelerator);
  return out;
}

// Only the kind is set; id and label are left at their defaults, so such an entry has no id of its
// own for on_menu_event to match.
shell::MenuItem predefined(shell::Predefined kind) {
  shell::MenuItem out;
  out.predefined = kind;
  return out;
}

shell::MenuItem separator() { return predefined(shell::Predefined::Separator); }

// A submenu has a label and children but no id, and its children may be submenus themselves, as
// Export is within File.
shell::MenuItem submenu(std::string label, std::vector<shell::MenuItem> children) {
  shell::MenuItem out;
  out.label = std::move(label);
  out.children = std::move(children);
  return out;
}

// "new", "open", "open_folder" and "settings" also work with no window open, through
// query_without_window; the other ids here, apart from "quit", then do nothing.
shell::MenuItem file_menu() {
  return submenu("File", {
                             item("new", "New", "CmdOrCtrl+N"),
                             item("new_folder", "New Folder", "CmdOrCtrl+Shift+N"),
                             item("open", "Open\u2026", "CmdOrCtrl+O"),
                             item("open_folder", "Open Folder\u2026", "CmdOrCtrl+Shift+O"),
                             separator(),
                             item("save", "Save", "CmdOrCtrl+S"),
                             item("save_as", "Save As\u2026", "CmdOrCtrl+Shift+S"),
                             separator(),
                             submenu("Export",
                                     {
                                         item("export_pdf", "PDF\u2026"),
                                         item("export_html", "HTML\u2026"),
                                         item("export_copy", "Copy as HTML"),
                                     }),
                             separator(),
                             item("settings", "Settings\u2026", "CmdOrCtrl+,"),
                             separator(),
                             item("close", "Close Window", "CmdOrCtrl+W"),
                             item("quit", "Exit"),
                         });
}

// Undo to Select All are predefined kinds, while the find entries are hint items, whose shortcut
// is only text in the label.
shell::MenuItem edit_menu() {
  return submenu("Edit", {
                             predefined(shell::Predefined::Undo),
                             predefined(shell::Predefined::Redo),
                             separator(),
                             predefined(shell::Predefined::Cut),
                             predefined(shell::Predefined::Copy),
                             predefined(shell::Predefined::Paste),
                             predefined(shell::Predefined::SelectAll),
                             separator(),
                             hint_item("find", "Find and Replace\u2026", "Ctrl+F"),
                             hint_item("find_next", "Find Next", "Ctrl+G"),
                             hint_item("find_prev", "Find Previous", "Ctrl+Shift+G"),
                         });
}

shell::MenuItem view_menu() {
  return submenu("View", {
                             item("toggle_mode", "Toggle Markdown Source", "CmdOrCtrl+Shift+E"),
                             item("toggle_sidebar", "Toggle Sidebar", "CmdOrCtrl+B"),
                             separator(),
                             hint_item("zoom_reset", "Actual Size", "Ctrl+0"),
                             hint_item("zoom_in", "Zoom In", "Ctrl+Plus"),
                             hint_item("zoom_out", "Zoom Out", "Ctrl+Minus"),
                         });
}

// The first size gives the id "dev_size_1000x640". The separator must be a plain ASCII x, since
// resize searches for that character; the multiplication sign belongs to the label only.
shell::MenuItem develop_menu() {
  std::vector<shell::MenuItem> children;
  for (const auto& size : kWindowSizes)
    children.push_back(item(
        "dev_size_" + std::to_string(size.width) + "x" + std::to_string(size.height), size.label));
  children.push_back(separator());
  children.push_back(item("dev_devtools", "Toggle Developer Tools", "CmdOrCtrl+Alt+I"));
  children.push_back(item("dev_reload", "Reload Window", "CmdOrCtrl+R"));
  children.push_back(separator());
  children.push_back(item("dev_config_dir", "Reveal Settings Folder"));
  return submenu("Develop", std::move(children));
}

// Unlike the other predefined entries, About carries a label and a record, so it is filled in
// before being added.
void add_about_item(shell::MenuItem& help, const shell::AboutInfo& about) {
  shell::MenuItem entry = predefined(shell::Predefined::About);
  entry.label = "About Tavro";
  entry.about = about;
  help.children.push_back(std::move(entry));
}

shell::MenuItem help_menu(const shell::AboutInfo& about) {
  shell::MenuItem help = submenu("Help", {
                                             item("check_updates", "Check for Updates\u2026"),
                                             separator(),
                                         });
  // About goes in last; the menu test finds it as the final child of the final submenu.
  add_about_item(help, about);
  return help;
}

}  // namespace

shell::AboutInfo about_metadata(const shell::Context& context) {
  shell::AboutInfo about;
  about.name = context.product_name;
  about.version = context.version;
  // Both version fields take the same text from the context.
  about.short_version = context.version;
  about.authors = {kAuthor};
  about.comments = context.description;
  about.website = kWebsite;
  about.website_label = kWebsiteLabel;
  return about;
}

shell::MenuItem hint_item(std::string id, std::string label, std::string shortcut) {
  // "Find Next" with "Ctrl+G" becomes "Find Next", a TAB and "Ctrl+G" in one label; item is called
  // without its third argument, so the accelerator stays empty.
  return item(std::move(id), std::move(label) + "\t" + std::move(shortcut));
}

shell::Menu build_menu(bool developer_mode, const shell::AboutInfo& about) {
  shell::Menu menu;
  menu.submenus = {file_menu(), edit_menu(), view_menu()};
  // Develop is added before Help, so Help stays last in either mode.
  if (developer_mode) menu.submenus.push_back(develop_menu());
  menu.submenus.push_back(help_menu(about));
  return menu;
}

}  // namespace tavro::menu
