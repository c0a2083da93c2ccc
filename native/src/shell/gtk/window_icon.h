#pragma once
// The default icon of every window, from the PNG bytes the program carries.
#include <string>

namespace tavro::shell {

// Makes the PNG the default icon of every window, including those that
// already exist; without usable bytes the windows simply have none.
void load_default_icon(const std::string& png);

}  // namespace tavro::shell
