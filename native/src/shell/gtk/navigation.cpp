/*
 * Four WebKit signal handlers steer one view and keep its window's page state in step with the
 * document loaded. A policy question is settled as a download, a refusal or WebKit's own default.
 * The load and process handlers get the AppWindow as their data pointer and clear its listeners
 * and held events, so the window has to outlive these connections.
 */
#include "shell/gtk/navigation.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/gtk/downloads.h"
#include "shell/gtk/signals.h"
#include "shell/page_script.h"

namespace tavro::shell {
namespace {

// The added slash ends the match at the host: the origin followed by ".example/" does not pass. A
// null address is refused before a string_view could read it.
bool on_app_origin(const char* uri) {
  const std::string origin = std::string(kAppOrigin) + "/";
  return uri && std::string_view(uri).starts_with(origin);
}

// TRUE means the decision was made here; FALSE leaves it to WebKit, as for responses and for
// navigations within the app's origin.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // The page's own files (object URLs) are handed out as downloads, never shown.
    if (uri && is_page_download(uri)) {
      // This has to come before the origin check: an object URL begins with "blob:", so that
      // prefix test would drop it.
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    if (!on_app_origin(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Null tells WebKit that no view was made for the request.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // No data of the new page has arrived at this stage, so only the old page's subscriptions go.
  if (event == WEBKIT_LOAD_STARTED) static_cast<AppWindow*>(data)->forget_page();
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      break;
  }
  return "was ended";
}

// A page whose web process ended unexpectedly is loaded again at the same
// address, so that its start-up query still holds; otherwise its window
// would stay blank for good.
void on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                         gpointer data) {
  auto& window = *static_cast<AppWindow*>(data);
  window.forget_page();
  // The state is cleared for every reason, but a process ended on request is not brought back by a
  // reload.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::fprintf(stderr, "the page of window `%s` %s; loading %s again\n", window.label.c_str(),
               termination_text(reason), uri ? uri : "it");
  webkit_web_view_reload(view);
}

}  // namespace

void guard_navigation(AppWindow& window) {
  connect_signal(window.view, "decide-policy", on_decide_policy, &window);
  connect_signal(window.view, "create", on_create, &window);
  connect_signal(window.view, "load-changed", on_load_changed, &window);
  connect_signal(window.view, "web-process-terminated", on_web_process_gone, &window);
}

}  // namespace tavro::shell
