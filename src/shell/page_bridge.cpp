#include "shell/page_bridge.hpp"

namespace tessel::shell {

const char* const kPageBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.tessel;
  const callbacks = new Map();
  let nextChannel = 1;

  // The arguments travel as JSON text written here, or as bytes for a byte payload, so the
  // backend reads exactly what JSON can say and a value JSON cannot write fails at once.
  function invoke(name, args = {}) {
    const message = { cmd: String(name) };
    try {
      if (args instanceof ArrayBuffer) {
        message.bytes = new Uint8Array(args);
      } else if (ArrayBuffer.isView(args)) {
        message.bytes = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      } else {
        const json = JSON.stringify(args);
        message.json = json === undefined ? "null" : json;
      }
    } catch (error) {
      return Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    return handler.postMessage(message);
  }

  function channel(callback) {
    if (typeof callback !== "function") throw new TypeError("a channel needs a callback");
    const id = nextChannel++;
    callbacks.set(id, callback);
    return "__CHANNEL__:" + id;
  }

  Object.defineProperty(window, "__tesselDeliver", {
    value: (id, payload) => {
      const callback = callbacks.get(id);
      if (callback) callback(JSON.parse(payload));
    },
  });
  Object.defineProperty(window, "tessel", {
    value: Object.freeze({ invoke, channel }),
    enumerable: true,
  });
})();)js";

}  // namespace tessel::shell
