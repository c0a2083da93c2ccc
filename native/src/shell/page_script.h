#pragma once
// The user script that gives the app's page the shell's global: the
// per-process key, command invocation and event delivery.
#include <string>

namespace tavro::shell {

inline constexpr const char* kMessageHandler = "tavro";
inline constexpr const char* kAppOrigin = "tavro://localhost";

std::string page_script(const std::string& key);

}  // namespace tavro::shell
