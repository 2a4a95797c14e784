#include "shell/page_bridge.hpp"

namespace tessel::shell {

const char* const kPageBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.tessel;
  const callbacks = new Map();
  let nextChannel = 1;

  function invoke(name, args = {}) {
    if (args instanceof ArrayBuffer) {
      args = new Uint8Array(args);
    } else if (ArrayBuffer.isView(args) && !(args instanceof Uint8Array)) {
      args = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    }
    return handler.postMessage({ cmd: String(name), args });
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
