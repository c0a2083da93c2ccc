#pragma once
// The application menu as plain data: submenus of items, separators and the
// predefined items (the edit items and About), with ids and accelerators.
#include <string>
#include <vector>

namespace tavro::shell {

enum class Predefined { None, About, Undo, Redo, Cut, Copy, Paste, SelectAll, Separator };

// What the About box shows.
struct AboutInfo {
  std::string name;
  std::string version;
  std::string short_version;
  std::vector<std::string> authors;
  std::string comments;
  std::string website;
  std::string website_label;
};

struct MenuItem {
  std::string id;
  // A TAB in the label splits it into the text and a shortcut that is shown
  // at the right edge but not bound, so that key reaches the page.
  std::string label;
  std::string accelerator;  // bound: "CmdOrCtrl+Shift+S" form; empty for none
  Predefined predefined = Predefined::None;
  std::vector<MenuItem> children;  // a submenu when not empty
  AboutInfo about;                 // for Predefined::About
};

struct Menu {
  std::vector<MenuItem> submenus;
};

}  // namespace tavro::shell
