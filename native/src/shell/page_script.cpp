/*
 * Builds the JavaScript through which the page and the shell talk. invoke posts a call as JSON
 * text with the key in it and reads the reply as an object: ok with a value, an error, or a token
 * and a count, in which case the answer is first fetched in pieces. listen and unlisten keep the
 * page's own table of handlers and report each change through invoke, under ids the page numbers
 * itself. deliver is the way back: it parses the payload once and runs the handlers recorded for
 * that event. The script does nothing where the message channel is missing or the global already
 * exists.
 */
#include "shell/page_script.h"

#include "shell/bulk_answers.h"
#include "shell/invoke_gate.h"

namespace tavro::shell {

// The key is hex, the depth a number and the pieces' command a constant, so
// the script is assembled only from text of our own.
std::string page_script(const std::string& key) {
  // The parts are spliced in unescaped, so a quote or backslash in the key would break the script.
  // The replacer is a plain function because it needs this, the object holding the value: the
  // outermost holder has no recorded depth, so the message gets 1 and its arguments 2. With a
  // limit of 64, an object at level 66 throws, the same bound read_page_call applies. listen
  // records the handler before it calls the shell, so an event sent as soon as the shell knows the
  // id finds it; a refusal removes it again. deliver walks a copy, so handlers may subscribe or
  // unsubscribe while it runs.
  return R"JS((() => {
  "use strict";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         std::string(kMessageHandler) + R"JS(;
  if (!channel || window.__TAVRO_SHELL__) return;
  const key = ")JS" +
         key + R"JS(";
  const maxDepth = )JS" +
         std::to_string(kMaxArgsDepth) + R"JS(;
  const listeners = new Map();
  let nextId = 1;
  // The call as JSON text, checked value by value on the way: a function, a
  // symbol, a BigInt, an object that is not plain data, a cycle, or
  // arguments nested deeper than the shell reads, throw the reason. The
  // depth is checked before the writer goes down a level, so no depth of
  // nesting can exhaust the page's stack.
  const messageText = (cmd, args) => {
    const depths = new WeakMap();
    const message = { key, cmd: String(cmd), args: args == null ? {} : args };
    return JSON.stringify(message, function (name, value) {
      const type = typeof value;
      const where = name ? ' at "' + name + '"' : "";
      if (type === "function" || type === "symbol" || type === "bigint")
        throw new TypeError("a " + type + where);
      if (type === "object" && value !== null) {
        if (!Array.isArray(value)) {
          const proto = Object.getPrototypeOf(value);
          if (proto !== Object.prototype && proto !== null)
            throw new TypeError("an object that is not plain data" + where);
        }
        // The message is level 1, its arguments level 2.
        const depth = (depths.get(this) || 0) + 1;
        if (depth > maxDepth + 1) throw new RangeError("nested deeper than " + maxDepth + " levels");
        depths.set(value, depth);
      }
      return value;
    });
  };
  // A big answer comes in pieces, asked for one at a time under its token;
  // joined, they are the answer's JSON text.
  const readPieces = async (token, count) => {
    const ask = JSON.stringify({ key, cmd: ")JS" +
         std::string(kAnswerPieceCommand) + R"JS(", args: { token } });
    const pieces = [];
    for (let i = 0; i < count; i++) {
      const piece = await channel.postMessage(ask);
      if (typeof piece !== "string") return null;
      pieces.push(piece);
    }
    return JSON.parse(pieces.join(""));
  };
  const invoke = (cmd, args) => {
    let text;
    try {
      text = messageText(cmd, args);
    } catch (error) {
      let reason = "";
      try {
        reason = String(error && error.message !== undefined ? error.message : error);
      } catch (_) {}
      return Promise.reject("The arguments of " + String(typeof cmd === "string" ? cmd : "the call") +
                            " cannot be sent as JSON: " + (reason || "not JSON data"));
    }
    return channel.postMessage(text)
      .then((reply) => {
        const answer = typeof reply === "string" ? JSON.parse(reply) : null;
        if (!answer || typeof answer.pieces !== "string") return answer;
        return readPieces(answer.pieces, answer.count).catch(() => null);
      })
      .then((answer) => {
        if (answer && answer.ok === true) return answer.value;
        throw answer && typeof answer.error === "string" ? answer.error : "no answer";
      });
  };
  const shell = Object.freeze({
    invoke,
    listen(event, handler) {
      const id = nextId++;
      let byId = listeners.get(event);
      if (!byId) listeners.set(event, (byId = new Map()));
      byId.set(id, handler);
      return invoke("shell:listen", { event, id }).then(
        () => id,
        (error) => {
          byId.delete(id);
          throw error;
        },
      );
    },
    unlisten(event, id) {
      const byId = listeners.get(event);
      if (!byId || !byId.delete(id)) return Promise.resolve(null);
      return invoke("shell:unlisten", { event, id });
    },
    deliver(event, payload) {
      const byId = listeners.get(event);
      if (!byId) return;
      const value = JSON.parse(payload);
      for (const [id, handler] of [...byId]) {
        try {
          handler({ event, id, payload: value });
        } catch (error) {
          console.error(error);
        }
      }
    },
  });
  Object.defineProperty(window, "__TAVRO_SHELL__", {
    value: shell,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
}

}  // namespace tavro::shell
