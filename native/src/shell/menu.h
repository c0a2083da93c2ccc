#pragma once
// The application menu as plain data: submenus of items, separators and the
// predefined edit items, with ids and accelerators.
#include <string>
#include <vector>

namespace tavro::shell {

enum class Predefined { None, About, Undo, Redo, Cut, Copy, Paste, SelectAll, Separator };

struct MenuItem {
  std::string id;
  std::string label;
  std::string accelerator;  // "CmdOrCtrl+S" form; empty for none
  bool shown_only = false;  // shortcut displayed but not bound
  Predefined predefined = Predefined::None;
  std::vector<MenuItem> children;  // a submenu when not empty
};

struct Menu {
  std::vector<MenuItem> submenus;
};

}  // namespace tavro::shell
