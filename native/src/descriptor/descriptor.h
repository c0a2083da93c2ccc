#pragma once
// The application descriptor: identity, the configured window, the page's
// policy, the embedded page, the updater's settings and the window icon.
#include "shell/context.h"

namespace tavro::descriptor {

inline constexpr const char* kProductName = "Tavro";
inline constexpr const char* kVersion = "0.8.0";
inline constexpr const char* kIdentifier = "org.tavro.tavro";
inline constexpr const char* kDescription =
    "A light desktop app for notes kept as plain Markdown files.";
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' "
    "data:; script-src 'self'";

// Builds the descriptor. Ends the process when the version does not parse.
// Its window is the configuration of every window: the first is labelled
// "main", later ones take their own label and start-up page.
shell::Context generated_context();

}  // namespace tavro::descriptor
