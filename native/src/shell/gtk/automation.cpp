/*
 * Lets a WebDriver session drive a web view the program already has. Allowing automation
 * subscribes to session starts; each new session gets the application's name and a handler that
 * calls the caller's function for a view. A pointer to that one function travels through both
 * signals as their data, so it is never copied.
 */
#include "shell/gtk/automation.h"

#include "platform/glib_holders.h"
#include "shell/gtk/signals.h"

namespace tavro::shell {
namespace {

using ViewForSession = std::function<WebKitWebView*()>;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return (*static_cast<const ViewForSession*>(data))();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const platform::Held<WebKitApplicationInfo, webkit_application_info_unref> info{
      webkit_application_info_new()};
  webkit_application_info_set_name(info.get(), "Tavro");
  webkit_automation_session_set_application_info(session, info.get());
  connect_signal(session, "create-web-view", on_create_web_view, data);
}

}  // namespace

void allow_automation(WebKitWebContext* context, const ViewForSession& view_for_session) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  connect_signal(context, "automation-started", on_automation_started,
                 const_cast<ViewForSession*>(&view_for_session));
}

}  // namespace tavro::shell
