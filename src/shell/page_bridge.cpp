#include "shell/page_bridge.hpp"

#include "command/channel_json.hpp"

namespace tessel::shell {

// The script refuses a call's JSON text longer than the channel reads, before posting any of it.
static_assert(kMostCallBytes == 50331648, "the page bridge's mostCallBytes follows kMostCallBytes");

const char* const kPageBridgeScript = R"js((() => {
  const callbacks = new Map();
  let nextChannel = 1;

  // An answer arrives as the JSON text the backend wrote; JSON.parse keeps its keys in order. A
  // large answer is fetched, once, from the app's own address the reply names ({ fetch }), by a
  // worker, off the main thread: an array is cut between its elements into pieces of about
  // `answerPiece` bytes, each handed over as text that the main thread parses as a task of its
  // own, so the page keeps drawing and answering input while a long list arrives. The elements
  // parsed piece by piece are those JSON.parse of the whole text gives; any other value, or a text
  // that is not one well-formed array, is handed over whole and parsed as it is.
  const answerPiece = 1 << 18;
  const answerReader = `
    const isSpace = (c) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
    // Where the top-level array in the bytes starts and ends (its brackets' offsets) and the
    // offsets of the commas it is cut at; null when the bytes are not one array alone.
    const cuts = (bytes, piece) => {
      let at = 0;
      while (at < bytes.length && isSpace(bytes[at])) at++;
      if (bytes[at] !== 0x5b) return null;
      const commas = [];
      let depth = 0, from = at, end = -1;
      for (let i = at; i < bytes.length; i++) {
        const c = bytes[i];
        if (c === 0x22) {
          for (i++; i < bytes.length && bytes[i] !== 0x22; i++) if (bytes[i] === 0x5c) i++;
        } else if (c === 0x5b || c === 0x7b) {
          depth++;
        } else if (c === 0x5d || c === 0x7d) {
          if (--depth === 0) { end = i; break; }
        } else if (c === 0x2c && depth === 1 && i - from >= piece) {
          commas.push(i);
          from = i;
        }
      }
      if (end < 0) return null;
      for (let i = end + 1; i < bytes.length; i++) if (!isSpace(bytes[i])) return null;
      return { start: at, end, commas };
    };
    const read = async (url) => {
      const response = await fetch(url, { cache: "no-store" });
      if (!response.ok) throw new Error("the answer could not be fetched: " + response.status);
      return new Uint8Array(await response.arrayBuffer());
    };
    onmessage = async ({ data: { id, url, piece } }) => {
      let bytes;
      try {
        bytes = await read(url);
      } catch (error) {
        postMessage({ id, error: error instanceof Error ? error.message : String(error) });
        return;
      }
      const decoder = new TextDecoder();
      const array = cuts(bytes, piece);
      if (array === null) {
        postMessage({ id, whole: decoder.decode(bytes) });
        return;
      }
      let from = array.start + 1;
      for (const comma of array.commas) {
        postMessage({ id, piece: decoder.decode(bytes.subarray(from, comma)) });
        from = comma + 1;
      }
      postMessage({ id, piece: decoder.decode(bytes.subarray(from, array.end)), last: true });
    };`;
  let reader = null;
  const reading = new Map();
  let nextReading = 1;
  // The pieces that have come, parsed one per task: the worker's messages would otherwise be
  // handled one after the other with nothing between them.
  const pieces = [];
  let parsing = false;
  const settle = (id, work) => {
    const read = reading.get(id);
    if (!read) return;
    try {
      const done = work(read);
      if (done) {
        reading.delete(id);
        read.resolve(done.value);
      }
    } catch (error) {
      reading.delete(id);
      read.reject(error);
    }
  };
  const parseNext = () => {
    const data = pieces.shift();
    if (pieces.length > 0) setTimeout(parseNext, 0);
    else parsing = false;
    settle(data.id, (read) => {
      if ("error" in data) throw new Error(data.error);
      if ("whole" in data) return { value: JSON.parse(data.whole) };
      for (const item of JSON.parse("[" + data.piece + "]")) read.items.push(item);
      return data.last ? { value: read.items } : null;
    });
  };
  const startReader = () => {
    const source = URL.createObjectURL(new Blob([answerReader], { type: "text/javascript" }));
    const worker = new Worker(source);
    URL.revokeObjectURL(source);
    worker.onmessage = ({ data }) => {
      pieces.push(data);
      if (!parsing) {
        parsing = true;
        setTimeout(parseNext, 0);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error("the answer could not be read: " + (event.message || "its reader failed"));
      for (const read of reading.values()) read.reject(error);
      reading.clear();
      reader = null;
    };
    return worker;
  };
  // Where no worker can be started, the main thread fetches and parses the answer itself.
  const fetchHere = async (path) => {
    const response = await fetch(path, { cache: "no-store" });
    if (!response.ok) throw new Error("the answer could not be fetched: " + response.status);
    return JSON.parse(await response.text());
  };
  const fetchAnswer = (path) => {
    try {
      reader ??= startReader();
    } catch {
      return fetchHere(path);
    }
    return new Promise((resolve, reject) => {
      const id = nextReading++;
      reading.set(id, { resolve, reject, items: [] });
      reader.postMessage({ id, url: new URL(path, location.href).href, piece: answerPiece });
    });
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
