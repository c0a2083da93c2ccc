// The application menu, written out as an outline and compared with the
// menu as it should read.
#include "menu/build_menu.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::menu {
namespace {

// One line per entry, indented by depth: "id | label | accelerator" for an
// item (a TAB in the label shown as "<TAB>"), the label for a submenu, "---"
// for a separator and "(kind)" for a predefined item.
void outline(const std::vector<shell::MenuItem>& items, int depth, std::string& out) {
  // Indexed by the numeric value of shell::Predefined, so the order here must match that enum, and
  // a new kind needs an entry at its own position. The first text is for None and is never
  // printed.
  static const char* kPredefined[] = {"",       "(about)", "(undo)",       "(redo)", "(cut)",
                                      "(copy)", "(paste)", "(select all)", "---"};
  for (const auto& item : items) {
    // Two spaces a level: an entry of Export, at depth 2, is indented by four.
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    // The kind is tested first because predefined entries have no id, and would otherwise print as
    // ordinary items.
    if (item.predefined != shell::Predefined::None) {
      out += kPredefined[static_cast<int>(item.predefined)];
      if (item.predefined == shell::Predefined::About) out += " " + item.label;
    } else if (!item.children.empty()) {
      // A submenu is known only by having children; an empty one would be written as an item with
      // an empty id.
      out += item.label;
    } else {
      std::string label = item.label;
      // Only the first TAB is replaced, which is the one hint_item puts between label and
      // shortcut.
      if (auto tab = label.find('\t'); tab != std::string::npos) label.replace(tab, 1, "<TAB>");
      out += item.id + " | " + label;
      if (!item.accelerator.empty()) out += " | " + item.accelerator;
    }
    out += "\n";
    // For an entry without children this adds nothing, so no test is needed before the call.
    outline(item.children, depth + 1, out);
  }
}

// The top-level menus start at depth 0, which leaves File, Edit and the others unindented.
std::string outline(const shell::Menu& menu) {
  std::string out;
  outline(menu.submenus, 0, out);
  return out;
}

// Kept apart from the Develop and Help texts so that both modes can be put together from the same
// pieces. A change to an id, label, accelerator or the order in these menus must be made here as
// well.
const std::string kFileEditView =
    "File\n"
    "  new | New | CmdOrCtrl+N\n"
    "  new_folder | New Folder | CmdOrCtrl+Shift+N\n"
    "  open | Open\u2026 | CmdOrCtrl+O\n"
    "  open_folder | Open Folder\u2026 | CmdOrCtrl+Shift+O\n"
    "  ---\n"
    "  save | Save | CmdOrCtrl+S\n"
    "  save_as | Save As\u2026 | CmdOrCtrl+Shift+S\n"
    "  ---\n"
    "  Export\n"
    "    export_pdf | PDF\u2026\n"
    "    export_html | HTML\u2026\n"
    "    export_copy | Copy as HTML\n"
    "  ---\n"
    "  settings | Settings\u2026 | CmdOrCtrl+,\n"
    "  ---\n"
    "  close | Close Window | CmdOrCtrl+W\n"
    "  quit | Exit\n"
    "Edit\n"
    "  (undo)\n"
    "  (redo)\n"
    "  ---\n"
    "  (cut)\n"
    "  (copy)\n"
    "  (paste)\n"
    "  (select all)\n"
    "  ---\n"
    "  find | Find and Replace\u2026<TAB>Ctrl+F\n"
    "  find_next | Find Next<TAB>Ctrl+G\n"
    "  find_prev | Find Previous<TAB>Ctrl+Shift+G\n"
    "View\n"
    "  toggle_mode | Toggle Markdown Source | CmdOrCtrl+Shift+E\n"
    "  toggle_sidebar | Toggle Sidebar | CmdOrCtrl+B\n"
    "  ---\n"
    "  zoom_reset | Actual Size<TAB>Ctrl+0\n"
    "  zoom_in | Zoom In<TAB>Ctrl+Plus\n"
    "  zoom_out | Zoom Out<TAB>Ctrl+Minus\n";

// The ids show the sizes as the handler will parse them, in the order of the size table.
const std::string kDevelop =
    "Develop\n"
    "  dev_size_1000x640 | Resize Window to 1000 \u00d7 640 (screenshots)\n"
    "  dev_size_1280x800 | Resize Window to 1280 \u00d7 800\n"
    "  dev_size_640x420 | Resize Window to Minimum (640 \u00d7 420)\n"
    "  ---\n"
    "  dev_devtools | Toggle Developer Tools | CmdOrCtrl+Alt+I\n"
    "  dev_reload | Reload Window | CmdOrCtrl+R\n"
    "  ---\n"
    "  dev_config_dir | Reveal Settings Folder\n";

// The About line has the kind followed by the label, the only predefined entry whose label is
// printed.
const std::string kHelp =
    "Help\n"
    "  check_updates | Check for Updates\u2026\n"
    "  ---\n"
    "  (about) About Tavro\n";

shell::Context descriptor() {
  shell::Context c;
  c.product_name = "Tavro";
  c.version = "0.8.0";
  c.description = "A light desktop app for notes kept as plain Markdown files.";
  return c;
}

// The two comparisons differ only by the Develop text between View and Help, so they also fix
// where that menu stands.
TEST(Menu, ReadsAsTheTable) {
  const auto about = about_metadata(descriptor());
  EXPECT_EQ(outline(build_menu(false, about)), kFileEditView + kHelp);
  EXPECT_EQ(outline(build_menu(true, about)), kFileEditView + kDevelop + kHelp);
}

TEST(Menu, AboutCarriesTheDescriptorsMetadata) {
  const auto menu = build_menu(false, about_metadata(descriptor()));
  // Relies on Help being the last menu and About its last entry.
  const auto& about = menu.submenus.back().children.back();
  // Stops the test here if another entry was found, as the checks below would then read the wrong
  // record.
  ASSERT_EQ(about.predefined, shell::Predefined::About);
  EXPECT_EQ(about.about.name, "Tavro");
  EXPECT_EQ(about.about.version, "0.8.0");
  EXPECT_EQ(about.about.short_version, "0.8.0");
  EXPECT_EQ(about.about.comments, "A light desktop app for notes kept as plain Markdown files.");
  EXPECT_EQ(about.about.authors.size(), 1u);
  // Ties the two website constants together without repeating the address.
  EXPECT_EQ("https://" + about.about.website_label, about.about.website);
}

}  // namespace
}  // namespace tavro::menu
