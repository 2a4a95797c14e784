#include "shell/page_bridge.hpp"

#include "command/channel_json.hpp"

namespace tessel::shell {

// The script refuses a call's JSON text longer than the channel reads, before posting any of it.
static_assert(kMostCallBytes == 50331648, "the page bridge's mostCallBytes follows kMostCallBytes");

const char* const kPageBridgeScript = R"js((() => {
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
  // so the backend reads exactly what JSON can say and a value JSON cannot write fails at once.
  // An argument that is bytes (an ArrayBuffer or a view of one, such as an upload's content) goes
  // ahead of its call: the message channel carries no bytes as such (a typed array would arrive
  // as an object with a member for every byte), so they are posted in pieces, each a text of one
  // character a byte, which travels as compactly as the bytes; the call then names them.
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const asBytes = (value) =>
    value instanceof ArrayBuffer
      ? new Uint8Array(value)
      : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  const pieceSize = 1 << 20;
  let nextBytes = 1;
  const sendBytes = async (bytes) => {
    const bytesId = nextBytes++;
    let at = 0;
    do {
      const piece = bytes.subarray(at, at + pieceSize);
      let text = "";
      for (let from = 0; from < piece.length; from += 8192) {
        text += String.fromCharCode.apply(null, piece.subarray(from, from + 8192));
      }
      await post({ bytesId, size: bytes.length }, text);
      at += pieceSize;
    } while (at < bytes.length);
    return bytesId;
  };

  // A call's JSON text longer than the backend reads is refused here, before any of it travels,
  // with the backend's own text.
  const mostCallBytes = 50331648;
  const tooLong = (json) => {
    if (json.length <= mostCallBytes) return null;
    return new Error(
      "invalid command arguments: a call's JSON text may hold at most " + mostCallBytes + " bytes");
  };

  // A call reaches the backend through the channel's own script, in a script world of its own in
  // this frame, where alone the message handler is: no script of the page posts to it directly.
  // A call is announced on the document ("tessel-command-call"), its detail one text: a line of
  // JSON naming the call's id and the message's fields, then the message's long text (its "cmd\n
  // json" text, a piece of bytes, or a call's JSON). The answer comes back the same way
  // ("tessel-command-answer"): the call's id, a line break, then T and the answer's text, F and
  // where it is held to fetch, or E and the rejection's text.
  const posted = new Map();
  let nextPost = 1;
  document.addEventListener("tessel-command-answer", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const cut = detail.indexOf("\n");
    const id = cut > 0 ? Number(detail.slice(0, cut)) : 0;
    const call = posted.get(id);
    if (!call) return;
    posted.delete(id);
    const text = detail.slice(cut + 2);
    const kind = detail[cut + 1];
    if (kind === "T") call.resolve(text);
    else if (kind === "F") call.resolve({ fetch: text });
    else call.reject(new Error(text));
  });
  const post = (head, text) =>
    new Promise((resolve, reject) => {
      const id = nextPost++;
      posted.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent("tessel-command-call", {
        detail: JSON.stringify({ id, ...head }) + "\n" + text,
      }));
    });

  function invoke(name, args = {}) {
    const cmd = String(name);
    if (cmd.startsWith("shell|")) return invokeShell(cmd, args);
    try {
      if (isBytes(args)) {
        return sendBytes(asBytes(args))
          .then((bytesId) => post({ cmd, bytesId }, ""))
          .then(parseAnswer);
      }
      const byteKeys =
        args !== null && typeof args === "object" && !Array.isArray(args)
          ? Object.keys(args).filter((key) => isBytes(args[key]))
          : [];
      if (byteKeys.length > 1) throw new TypeError("a call carries at most one byte argument");
      if (byteKeys.length === 1) {
        const bytesKey = byteKeys[0];
        const others = { ...args };
        delete others[bytesKey];
        const json = JSON.stringify(others);
        const refusal = tooLong(json);
        if (refusal) return Promise.reject(refusal);
        return sendBytes(asBytes(args[bytesKey]))
          .then((bytesId) => post({ cmd, bytesKey, bytesId }, json))
          .then(parseAnswer);
      }
      const json = JSON.stringify(args);
      const refusal = json === undefined ? null : tooLong(json);
      if (refusal) return Promise.reject(refusal);
      return post({}, cmd + "\n" + (json === undefined ? "null" : json)).then(parseAnswer);
    } catch (error) {
      return Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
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
