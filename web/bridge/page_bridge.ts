// The page's side of the command channel, injected into the app's page before any of its own
// scripts: window.tessel.invoke(name, args, onPiece) calls a command and returns a promise of its
// answer, the backend's JSON text parsed here (rejected with an Error whose message is the
// rejection text), and hands `onPiece`, when given, each run of a long array answer's elements as
// it is parsed; window.tessel.channel(callback) makes an event channel and returns the reference a
// command's channel argument takes. The names "shell|..." are the shell's own operations, reached
// the same way; a listener's callback receives {event, id, payload}. The page reaches the backend
// only through the channel's own scripts in script worlds of their own (command_relay.ts,
// shell_relay.ts): a call is announced to them on the document, and its answer comes back there.
import type { TesselBridge } from "../src/backend/invoke";
import type { ReadMessage, ReadRequest } from "./answer_messages";
import { bridgeSettings, callTooLong } from "./settings";
import { takeTurn } from "./answer_turns";
import { fetchHeldAnswer } from "./held_answer";
import { leaveOutMembers } from "./left_out";
import { longerInUtf8 } from "./utf8_length";

// The answer reader's script (answer_reader.ts), bundled when the page's bridge is built.
declare const answerReaderSource: string;

type Settle = { resolve: (value: unknown) => void; reject: (error: unknown) => void };
type Callback = (payload: unknown) => void;

const { mostCallBytes } = bridgeSettings();
const tooLong = (): Error => new Error(callTooLong(mostCallBytes));
const asError = (error: unknown): Error => (error instanceof Error ? error : new Error(String(error)));

const callbacks = new Map<number, Callback>();
let nextChannel = 1;

// ---- Answers ----
// An answer arrives as the JSON text the backend wrote; JSON.parse keeps its keys in order. A large
// answer is fetched, once, from the app's own address the reply names ({ fetch }), by a worker, off
// the main thread, which reads it as a stream and hands over each piece of an array as it comes
// (pieces of about `pieceLength` characters, cut between elements); the main thread parses the
// pieces in tasks of a few ms each, so the page keeps drawing and answering input while a long list
// arrives, and parsing overlaps the transfer. A piece is kept small enough that parsing it stays
// well within a frame on a busy machine. The elements parsed piece by piece are those
// JSON.parse of the whole text gives; any other value, or a text that is not one well-formed array,
// is handed over whole and parsed as it is. A caller may name members it does not keep: they are
// left out of each element, in whatever way the answer comes (left_out.ts).
//
// Under automation alone a test can hold a long answer's pieces, to see the page while a list
// arrives: with "tessel:hold-answer-pieces" set to "1" in the session's storage, the pieces are cut
// small and each waits until window.__tesselReleasePieces(count) lets that many more through.
function holdingForTests(): boolean {
  try {
    return navigator.webdriver === true && sessionStorage.getItem("tessel:hold-answer-pieces") === "1";
  } catch {
    return false;
  }
}
const holdingPieces = holdingForTests();
let piecesReleased = 0;
const pieceLength = holdingPieces ? 1 << 12 : 1 << 16;

type OnPiece = (items: readonly unknown[]) => void;

interface Reading extends Settle {
  items: unknown[];
  onPiece: OnPiece | undefined;
  leftOut: string[];
}

let reader: Worker | null = null;
const reading = new Map<number, Reading>();
let nextReading = 1;

// The messages that have come, parsed a few per task, for at most `turnBudget` ms (answer_turns.ts):
// the worker's messages would otherwise be handled one after the other with nothing between them,
// and one per task makes each piece of a long list wait for a turn of its own. A message port takes
// the page back to its event loop between turns without a timer's least delay.
const waiting: ReadMessage[] = [];
let parsing = false;
const turns = new MessageChannel();

function settleReading(id: number, work: (read: Reading) => { value: unknown } | null): void {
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
}

// A caller's piece handler that throws is reported and keeps the answer from no one.
function handPiece(onPiece: OnPiece, items: readonly unknown[]): void {
  try {
    onPiece(items);
  } catch (error) {
    reportError(error);
  }
}

// Takes one message, unless it is a piece held for a test: gives whether it did.
function takeMessage(data: ReadMessage): boolean {
  if (holdingPieces && "piece" in data) {
    if (piecesReleased <= 0) return false;
    piecesReleased--;
  }
  settleReading(data.id, (read) => {
    if ("error" in data) throw new Error(data.error);
    if ("whole" in data) return { value: leaveOutMembers(JSON.parse(data.whole), read.leftOut) };
    const items = JSON.parse(data.piece) as unknown[];
    for (const item of items) read.items.push(item);
    if (read.onPiece) handPiece(read.onPiece, items);
    return data.last ? { value: read.items } : null;
  });
  return true;
}

function parseNext(): void {
  if (takeTurn(waiting, takeMessage, () => performance.now())) turns.port2.postMessage(null);
  else parsing = false;
}
turns.port1.onmessage = parseNext;

function parseSoon(): void {
  if (parsing || waiting.length === 0) return;
  parsing = true;
  turns.port2.postMessage(null);
}

if (holdingPieces) {
  Object.defineProperty(window, "__tesselReleasePieces", {
    value: (count: number) => {
      piecesReleased += count;
      parseSoon();
    },
  });
}

function startReader(): Worker {
  const source = URL.createObjectURL(new Blob([answerReaderSource], { type: "text/javascript" }));
  const worker = new Worker(source);
  URL.revokeObjectURL(source);
  worker.onmessage = ({ data }: MessageEvent<ReadMessage>) => {
    waiting.push(data);
    parseSoon();
  };
  worker.onerror = (event) => {
    event.preventDefault();
    const error = new Error(`the answer could not be read: ${event.message || "its reader failed"}`);
    for (const read of reading.values()) read.reject(error);
    reading.clear();
    reader = null;
  };
  return worker;
}

// Where no worker can be started, the main thread fetches and parses the answer itself.
async function fetchHere(path: string, leftOut: string[]): Promise<unknown> {
  const text = await new Response(await fetchHeldAnswer(path)).text();
  return leaveOutMembers(JSON.parse(text), leftOut);
}

function fetchAnswer(path: string, onPiece: OnPiece | undefined, leftOut: string[]): Promise<unknown> {
  let worker: Worker;
  try {
    worker = reader ??= startReader();
  } catch {
    return fetchHere(path, leftOut);
  }
  return new Promise((resolve, reject) => {
    const id = nextReading++;
    reading.set(id, { resolve, reject, items: [], onPiece, leftOut });
    const request: ReadRequest = { id, url: new URL(path, location.href).href, pieceLength, leftOut };
    worker.postMessage(request);
  });
}

type Reply = string | { fetch: string };

// An answer given in the reply itself comes whole: `onPiece` hears nothing of it.
function answerOf(reply: Reply, onPiece?: OnPiece, leftOut: string[] = []): Promise<unknown> | unknown {
  return typeof reply === "string"
    ? leaveOutMembers(JSON.parse(reply), leftOut)
    : fetchAnswer(reply.fetch, onPiece, leftOut);
}
const parseAnswer = (reply: Reply) => answerOf(reply);

// ---- Commands ----
// A call is announced on the document ("tessel-command-call"), its detail one text: a line of JSON
// naming the call's id and the message's fields, then the message's long text (its "cmd\njson"
// text, a piece of bytes, or a call's JSON). The answer comes back the same way
// ("tessel-command-answer"): the call's id, a line break, then T and the answer's text, F and where
// it is held to fetch, or E and the rejection's text.
const posted = new Map<number, Settle>();
let nextPost = 1;
document.addEventListener("tessel-command-answer", (event) => {
  const detail = (event as CustomEvent<unknown>).detail;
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

interface CallHead {
  cmd?: string;
  bytesId?: number;
  bytesKey?: string;
  size?: number;
}

function post(head: CallHead, text: string): Promise<Reply> {
  return new Promise((resolve, reject) => {
    const id = nextPost++;
    posted.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const detail = `${JSON.stringify({ id, ...head })}\n${text}`;
    document.dispatchEvent(new CustomEvent("tessel-command-call", { detail }));
  });
}

// An argument that is bytes (an ArrayBuffer or a view of one, such as an upload's content) goes
// ahead of its call: the message channel carries no bytes as such (a typed array would arrive as an
// object with a member for every byte), so they are posted in pieces, each a text of one character
// a byte; the call then names them.
const isBytes = (value: unknown): value is ArrayBuffer | ArrayBufferView =>
  value instanceof ArrayBuffer || ArrayBuffer.isView(value);
const asBytes = (value: ArrayBuffer | ArrayBufferView): Uint8Array =>
  value instanceof ArrayBuffer
    ? new Uint8Array(value)
    : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
const bytesPiece = 1 << 20;
let nextBytes = 1;

async function sendBytes(bytes: Uint8Array): Promise<number> {
  const bytesId = nextBytes++;
  let at = 0;
  do {
    const piece = bytes.subarray(at, at + bytesPiece);
    let text = "";
    for (let from = 0; from < piece.length; from += 8192) {
      text += String.fromCharCode(...piece.subarray(from, from + 8192));
    }
    await post({ bytesId, size: bytes.length }, text);
    at += bytesPiece;
  } while (at < bytes.length);
  return bytesId;
}

// The arguments travel as JSON text written here, so the backend reads exactly what JSON can say and
// a value JSON cannot write fails at once. A call's JSON text longer in UTF-8 than the backend reads
// is refused here, before any of it travels, with the backend's own text.
function invoke(name: string, args: unknown = {}, onPiece?: OnPiece, leftOut?: readonly string[]): Promise<unknown> {
  const cmd = String(name);
  const piecesTo = typeof onPiece === "function" ? onPiece : undefined;
  const left = Array.isArray(leftOut) ? leftOut.map(String) : [];
  if (cmd.startsWith("shell|")) return invokeShell(cmd, args);
  try {
    if (isBytes(args)) {
      return sendBytes(asBytes(args))
        .then((bytesId) => post({ cmd, bytesId }, ""))
        .then(parseAnswer);
    }
    const record =
      args !== null && typeof args === "object" && !Array.isArray(args) ? (args as Record<string, unknown>) : null;
    const byteKeys = record ? Object.keys(record).filter((key) => isBytes(record[key])) : [];
    if (record && byteKeys.length > 1) throw new TypeError("a call carries at most one byte argument");
    const bytesKey = byteKeys[0];
    if (record && bytesKey !== undefined) {
      const others = { ...record };
      delete others[bytesKey];
      const json = JSON.stringify(others);
      if (longerInUtf8(json, mostCallBytes)) return Promise.reject(tooLong());
      return sendBytes(asBytes(record[bytesKey] as ArrayBuffer | ArrayBufferView))
        .then((bytesId) => post({ cmd, bytesKey, bytesId }, json))
        .then(parseAnswer);
    }
    const json = (JSON.stringify(args) as string | undefined) ?? "null";
    if (longerInUtf8(json, mostCallBytes)) return Promise.reject(tooLong());
    return post({}, `${cmd}\n${json}`).then((reply) => answerOf(reply, piecesTo, left));
  } catch (error) {
    return Promise.reject(asError(error));
  }
}

// ---- The shell's own operations ----
// A "shell|..." call is announced on the document ("tessel-shell-call"), its detail a line of JSON
// {id, name}, then the JSON text of its arguments without the payload, and, for a call with a
// payload, a line break and the payload's JSON text (JSON text written in one line holds no line
// break of its own). The payload travels once, as the JSON text written here, so its keys reach the
// listeners in their order. The answer comes back as {id, json} or {id, error}.
const shellCalls = new Map<number, Settle>();
let nextShellCall = 1;
document.addEventListener("tessel-shell-answer", (event) => {
  let answer: unknown;
  try {
    answer = JSON.parse(String((event as CustomEvent<unknown>).detail));
  } catch {
    return;
  }
  if (answer === null || typeof answer !== "object") return;
  const { id, json, error } = answer as { id?: unknown; json?: unknown; error?: unknown };
  const call = typeof id === "number" ? shellCalls.get(id) : undefined;
  if (!call || typeof id !== "number") return;
  shellCalls.delete(id);
  if (typeof error === "string") {
    call.reject(new Error(error));
    return;
  }
  try {
    call.resolve(JSON.parse(String(json)));
  } catch (failure) {
    call.reject(failure);
  }
});

function invokeShell(name: string, args: unknown): Promise<unknown> {
  let body: string;
  try {
    let rest = args;
    let payload: string | undefined;
    if (args !== null && typeof args === "object" && !Array.isArray(args) && "payload" in args) {
      const { payload: value, ...others } = args as Record<string, unknown>;
      rest = others;
      payload = JSON.stringify(value) as string | undefined;
    }
    const json = (JSON.stringify(rest) as string | undefined) ?? "null";
    body = payload === undefined ? json : `${json}\n${payload}`;
  } catch (error) {
    return Promise.reject(asError(error));
  }
  if (longerInUtf8(body, mostCallBytes)) return Promise.reject(tooLong());
  return new Promise((resolve, reject) => {
    const id = nextShellCall++;
    shellCalls.set(id, { resolve, reject });
    document.dispatchEvent(
      new CustomEvent("tessel-shell-call", { detail: `${JSON.stringify({ id, name })}\n${body}` }),
    );
  });
}

// ---- Channels and events ----
function channel(callback: Callback): string {
  if (typeof callback !== "function") throw new TypeError("a channel needs a callback");
  const id = nextChannel++;
  callbacks.set(id, callback);
  return `__CHANNEL__:${id}`;
}

// A command's event to one channel, as the backend wrote it.
function deliver(id: number, payload: string): void {
  const callback = callbacks.get(id);
  if (callback) callback(JSON.parse(payload));
}

// One shell event to each of its listeners ([[channel, listener id], ...]): its payload came once
// and is parsed once, and every listener receives that value. A listener that throws does not keep
// the event from the others.
function deliverEvent(event: string, listeners: string, payload: string): void {
  const value: unknown = JSON.parse(payload);
  for (const [channelId, id] of JSON.parse(listeners) as [number, number][]) {
    const callback = callbacks.get(channelId);
    if (!callback) continue;
    try {
      callback({ event, id, payload: value });
    } catch (error) {
      reportError(error);
    }
  }
}

Object.defineProperty(window, "__tesselDeliver", { value: deliver });
Object.defineProperty(window, "__tesselDeliverEvent", { value: deliverEvent });
const bridge: TesselBridge = Object.freeze({ invoke, channel });
Object.defineProperty(window, "tessel", { value: bridge, enumerable: true });
