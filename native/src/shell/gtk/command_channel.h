#pragma once
// The command channel between a window's page and the program: the page's
// calls arrive through a script message handler with reply, are checked
// (key, app origin) and dispatched; each is answered exactly once, on the
// main thread. Events go the other way, to one window's page.
#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

#include "shell/bulk_answers.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/window.h"
#include "shell/shell.h"

namespace tavro::shell {

class CommandChannel {
 public:
  // Runs a checked call; the request's responder answers the page.
  using Dispatch = std::function<void(AppWindow& window, Request& request)>;

  CommandChannel(std::string key, const MainThread& main, Dispatch dispatch)
      : key_(std::move(key)), main_(main), dispatch_(std::move(dispatch)) {}

  // The per-process key the page script carries.
  const std::string& key() const { return key_; }

  // Takes the page calls of this window. The window disconnects its handlers
  // (those whose data is the window) before it goes.
  void connect(AppWindow& window);
  // The window is going: what was kept for its page goes too. Main thread.
  void disconnect(AppWindow& window);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data);
  void receive(AppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply);

  const std::string key_;
  const MainThread& main_;
  const Dispatch dispatch_;
  // Big answers the pages take in pieces.
  BulkAnswers bulk_;
  // The web views whose calls may still be answered (main thread only): an
  // answer that comes after its window has gone keeps nothing.
  std::set<const void*> live_views_;
};

// A new random key for a process's channel: 32 bytes, in hex, that no page
// but the program's own can know.
std::string new_channel_key();

// Sends an event to the window's page: the name and the payload's JSON text
// travel as arguments of a fixed function body, so no script is ever
// assembled from text that a file name could contain.
void deliver_event(AppWindow& window, const std::string& event, const std::string& payload_json);

}  // namespace tavro::shell
