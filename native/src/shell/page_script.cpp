#include "shell/page_script.h"

namespace tavro::shell {

// The key is hex, so the script is assembled only from text of our own.
std::string page_script(const std::string& key) {
  return R"JS((() => {
  "use strict";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         std::string(kMessageHandler) + R"JS(;
  if (!channel || window.__TAVRO_SHELL__) return;
  const key = ")JS" +
         key + R"JS(";
  const listeners = new Map();
  let nextId = 1;
  const invoke = (cmd, args) =>
    channel.postMessage({ key, cmd: String(cmd), args: args == null ? {} : args }).then((text) => {
      const reply = typeof text === "string" ? JSON.parse(text) : null;
      if (reply && reply.ok === true) return reply.value;
      throw reply && typeof reply.error === "string" ? reply.error : "no answer";
    });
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
