#include "shell/page_bridge.hpp"

namespace tessel::shell {

const char* const kPageBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.tessel;
  const callbacks = new Map();
  let nextChannel = 1;

  // An answer arrives as the JSON text the backend wrote; JSON.parse keeps its keys in order. A
  // large answer is fetched, once, from the app's own address the reply names ({ fetch }).
  const fetchAnswer = async (path) => {
    const response = await fetch(path, { cache: "no-store" });
    if (!response.ok) throw new Error("the answer could not be fetched: " + response.status);
    return JSON.parse(await response.text());
  };
  const parseAnswer = (reply) =>
    typeof reply === "string" ? JSON.parse(reply) : fetchAnswer(reply.fetch);

  // The arguments travel as JSON text written here, after the name and a line break in one text,
  // or as bytes for a byte payload, so the backend reads exactly what JSON can say and a value
  // JSON cannot write fails at once.
  function invoke(name, args = {}) {
    const cmd = String(name);
    if (cmd.startsWith("shell|")) return invokeShell(cmd, args);
    let message;
    try {
      if (args instanceof ArrayBuffer) {
        message = { cmd, bytes: new Uint8Array(args) };
      } else if (ArrayBuffer.isView(args)) {
        message = { cmd, bytes: new Uint8Array(args.buffer, args.byteOffset, args.byteLength) };
      } else {
        const json = JSON.stringify(args);
        message = cmd + "\n" + (json === undefined ? "null" : json);
      }
    } catch (error) {
      return Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    return handler.postMessage(message).then(parseAnswer);
  }

  // The shell's own operations ("shell|..." names) are answered only through the shell's script
  // in its own world of this top frame: a call is announced on the document and its answer comes
  // back the same way under the call's id. The payload of an emit travels as the JSON text written
  // here, so its keys reach the listeners in their order.
  const shellCalls = new Map();
  let nextShellCall = 1;
  document.addEventListener("tessel-shell-answer", (event) => {
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = answer !== null && typeof answer === "object" && shellCalls.get(answer.id);
    if (!call) return;
    shellCalls.delete(answer.id);
    if (typeof answer.error === "string") {
      call.reject(new Error(answer.error));
      return;
    }
    try {
      call.resolve(JSON.parse(answer.json));
    } catch (error) {
      call.reject(error);
    }
  });

  function invokeShell(name, args) {
    const detail = { name };
    try {
      detail.json = JSON.stringify(args) ?? "null";
      const payload = args !== null && typeof args === "object" ? args.payload : undefined;
      if (payload !== undefined) detail.payload = JSON.stringify(payload);
    } catch (error) {
      return Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    return new Promise((resolve, reject) => {
      detail.id = nextShellCall++;
      shellCalls.set(detail.id, { resolve, reject });
      document.dispatchEvent(
          new CustomEvent("tessel-shell-call", { detail: JSON.stringify(detail) }));
    });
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
