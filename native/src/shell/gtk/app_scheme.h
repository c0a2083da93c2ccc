#pragma once
// The app scheme ("tavro://localhost/…"): serves the embedded page under the
// content-security policy, registered as secure (for the clipboard) and
// CORS-enabled (for module scripts); it also serves each answer kept for a
// page to fetch (shell/bulk_answers.h), once, to that page's web view.
#include <webkit2/webkit2.h>

#include "shell/bulk_answers.h"
#include "shell/context.h"

namespace tavro::shell {

// Registers the scheme on the web context. The context record and the kept
// answers must outlive the web context.
void register_app_scheme(WebKitWebContext* web_context, const Context& context, BulkAnswers& bulk);

}  // namespace tavro::shell
