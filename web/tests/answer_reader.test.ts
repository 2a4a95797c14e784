import { test } from "node:test";
import assert from "node:assert/strict";
import { deflateRawSync } from "node:zlib";
import type { ReadMessage, ReadRequest } from "../bridge/answer_messages";
import { inSlices } from "../bridge/held_answer";

// The answer reader as its worker runs it: this file's global scope stands for the worker's, and
// its fetch serves each held answer as the shell does, raw deflate of the backend's text, in
// arrivals of a few bytes so that pieces are cut across them.
interface WorkerScope {
  onmessage: ((event: { data: ReadRequest }) => void) | null;
  postMessage(message: ReadMessage): void;
}
const scope = globalThis as unknown as WorkerScope;
const held = new Map<string, Uint8Array>();
const posted: ReadMessage[] = [];
scope.postMessage = (message) => posted.push(message);
globalThis.fetch = async (url) => {
  const bytes = held.get(String(url));
  if (!bytes) return new Response(null, { status: 404 });
  let at = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      controller.enqueue(bytes.slice(at, at + 7));
      at += 7;
    },
  });
  return new Response(body);
};
const reading = import("../bridge/answer_reader");

let nextId = 1;
// Reads the answer `text` as the bridge asks for it; answers every message for it, once the last.
async function read(text: string, leftOut: string[] = []): Promise<ReadMessage[]> {
  await reading;
  const id = nextId++;
  const url = `tessel://answer/${id}`;
  held.set(url, deflateRawSync(Buffer.from(text)));
  scope.onmessage?.({ data: { id, url, pieceLength: 16, leftOut } });
  for (;;) {
    const mine = posted.filter((message) => message.id === id);
    const end = mine.at(-1);
    if (end && !("piece" in end && !end.last)) return mine;
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
}

test("a list comes in pieces whose elements are JSON.parse's, less the members left out", async () => {
  const tasks = Array.from({ length: 30 }, (_, index) => ({
    id: `t${index}`,
    nodes: [{ text: "[a], {b}" }],
    title: `Task ${index} "é€😀" \\`,
  }));
  const messages = await read(JSON.stringify(tasks), ["nodes"]);
  assert.ok(messages.length > 3, `${messages.length} messages`);
  const items = messages.flatMap((message) => ("piece" in message ? (JSON.parse(message.piece) as unknown[]) : []));
  assert.deepEqual(
    items,
    tasks.map(({ id, title }) => ({ id, title })),
  );
});

test("what is not one array alone is handed over whole, as its bytes decode", async () => {
  for (const text of ['{"a":[1,2],"b":"é"}', '[{"a":1},{"b":2}] [3]', '[1,{"a":2]]', "", '"\u2028"']) {
    const messages = await read(text);
    assert.deepEqual(messages.at(-1), { id: messages[0]?.id, whole: text }, text);
  }
});

test("an answer that cannot be fetched is handed over as its error", async () => {
  await reading;
  const id = nextId++;
  scope.onmessage?.({ data: { id, url: "tessel://answer/gone", pieceLength: 16, leftOut: [] } });
  for (;;) {
    const mine = posted.find((message) => message.id === id);
    if (mine) {
      assert.deepEqual(mine, { id, error: "the answer could not be fetched: 404" });
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
});

test("a long arrival of deflated bytes goes on to be inflated in slices, in order", async () => {
  const bytes = Uint8Array.from({ length: 200 * 1024 }, (_, index) => index % 251);
  const slices: Uint8Array[] = [];
  const writer = new WritableStream<Uint8Array>({ write: (slice) => void slices.push(slice) });
  await new Response(bytes).body?.pipeThrough(inSlices()).pipeTo(writer);
  assert.ok(slices.length >= 4, `${slices.length} slices`);
  assert.ok(slices.every((slice) => slice.length <= 64 * 1024));
  assert.deepEqual(Buffer.concat(slices), Buffer.from(bytes));
});
