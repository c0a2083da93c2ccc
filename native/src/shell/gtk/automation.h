#pragma once
// Being driven by a WebDriver session: allowed only when the program was
// started for automation; the session drives an existing window's web view.
#include <webkit2/webkit2.h>

#include <functional>

namespace tavro::shell {

// Allows automation on the web context; each session's "create-web-view"
// is answered with the view that view_for_session gives (null for none).
// The function must live as long as the web context.
void allow_automation(WebKitWebContext* context,
                      const std::function<WebKitWebView*()>& view_for_session);

}  // namespace tavro::shell
