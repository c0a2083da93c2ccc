#pragma once
// The application menu: File, Edit, View, Develop (in developer mode only)
// and Help, with every item's id, label and accelerator.
#include <string>

#include "shell/context.h"
#include "shell/menu.h"

namespace tavro::menu {

// The About box's record: the product name and version from the descriptor.
shell::AboutInfo about_metadata(const shell::Context& context);

shell::Menu build_menu(bool developer_mode, const shell::AboutInfo& about);

// An item that shows a shortcut the page handles itself: the label, a TAB
// and the shortcut text, with no accelerator bound.
shell::MenuItem hint_item(std::string id, std::string label, std::string shortcut);

}  // namespace tavro::menu
