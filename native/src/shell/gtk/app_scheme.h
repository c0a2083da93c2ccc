#pragma once
// The app scheme ("tavro://localhost/…"): serves the embedded page under the
// content-security policy, registered as secure (for the clipboard) and
// CORS-enabled (for module scripts).
#include <webkit2/webkit2.h>

#include "shell/context.h"

namespace tavro::shell {

// Registers the scheme on the web context. The context record must outlive
// the web context.
void register_app_scheme(WebKitWebContext* web_context, const Context& context);

}  // namespace tavro::shell
