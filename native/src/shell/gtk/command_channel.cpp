#include "shell/gtk/command_channel.h"

#include "platform/glib_holders.h"
#include "platform/random_token.h"
#include "shell/gtk/signals.h"
#include "shell/invoke_gate.h"
#include "shell/page_script.h"

namespace tavro::shell {

using platform::adopt;
using platform::GCharPtr;
using platform::GObjectPtr;
using platform::retain;

namespace {

constexpr const char* kChannelKey = "tavro-channel";

// The reply of one call and the page's script context it answers into.
struct ReplySlot {
  const platform::Held<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply;
  GObjectPtr<JSCContext> js;
  ReplySlot(WebKitScriptMessageReply* r, JSCContext* context)
      : reply(webkit_script_message_reply_ref(r)), js(retain(context)) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
};

// Answers the call with a JS string of the text (valid UTF-8).
void reply_with_text(const ReplySlot& slot, const std::string& text) {
  const auto result = adopt(jsc_value_new_string(slot.js.get(), text.c_str()));
  webkit_script_message_reply_return_value(slot.reply.get(), result.get());
}

std::string envelope_text(Answer answer) {
  if (answer.ok && !answer.value_text.empty()) {
    constexpr std::string_view kOpen = R"({"ok":true,"value":)";
    std::string text;
    text.reserve(kOpen.size() + answer.value_text.size() + 1);
    text.append(kOpen).append(answer.value_text).append("}");
    return text;
  }
  // Built key by key: an initializer list would copy a large answer.
  Json envelope = Json::object();
  envelope.get_ref<Json::object_t&>().reserve(2);
  envelope["ok"] = answer.ok;
  if (answer.ok)
    envelope["value"] = std::move(answer.value);
  else
    envelope["error"] = std::move(answer.error);
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string new_channel_key() { return platform::random_token(); }

void CommandChannel::connect(AppWindow& window) {
  g_object_set_data(G_OBJECT(window.content.get()), kChannelKey, this);
  connect_signal(window.content.get(), "script-message-with-reply-received::tavro",
                 &CommandChannel::on_message, &window);
  live_views_.insert(window.view);
}

void CommandChannel::disconnect(AppWindow& window) {
  live_views_.erase(window.view);
  bulk_.drop(window.view);
}

gboolean CommandChannel::on_message(WebKitUserContentManager* content, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* channel = static_cast<CommandChannel*>(g_object_get_data(G_OBJECT(content), kChannelKey));
  channel->receive(*static_cast<AppWindow*>(data), value, reply);
  return TRUE;
}

void CommandChannel::receive(AppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  // The page's script posts the call as JSON text; a value posted some other
  // way is read as JSON all the same, and checked alike.
  const GCharPtr json(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                                 : jsc_value_to_json(value, 0));
  const char* uri = webkit_web_view_get_uri(window.view);
  auto call = read_page_call(json ? json.get() : "", key_, uri ? uri : "");

  auto slot = std::make_shared<ReplySlot>(reply, jsc_value_get_context(value));
  const void* owner = window.view;
  if (call && call->command == kAnswerPieceCommand) {
    // A piece of a big answer kept for this web view: its text itself, or
    // null for a token that is not kept for it.
    const auto token = call->args.find("token");
    const auto piece = token != call->args.end() && token->is_string()
                           ? bulk_.next(token->get_ref<const std::string&>(), owner)
                           : std::nullopt;
    if (piece)
      reply_with_text(*slot, *piece);
    else
      webkit_script_message_reply_return_value(slot->reply.get(),
                                               adopt(jsc_value_new_null(slot->js.get())).get());
    return;
  }
  // The one answer (a dropped request answers too) returns the value and
  // releases the reply, both on the main thread.
  Responder responder([this, owner, slot](Answer answer) mutable {
    std::string text = envelope_text(std::move(answer));
    main_.run([&] {
      // The answer travels as its JSON text, which the page's script parses:
      // a string crosses to the web process at once, where a value built
      // here would be copied object by object (seconds for a big tree). A
      // big one is kept for the page to take in pieces
      // (shell/bulk_answers.h).
      if (text.size() > kAnswerPieceBytes && !live_views_.contains(owner)) text = "null";
      reply_with_text(*slot, reply_text(std::move(text), bulk_, owner));
      slot.reset();
    });
  });
  if (!call) {
    responder.reject(call.error());
    return;
  }
  Request request{std::move(call->command), std::move(call->args), window.label, responder};
  dispatch_(window, request);
}

void deliver_event(AppWindow& window, const std::string& event, const std::string& payload_json) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  webkit_web_view_call_async_javascript_function(
      window.view, "const s = window.__TAVRO_SHELL__; if (s) s.deliver(name, payload);", -1,
      g_variant_builder_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tavro::shell
