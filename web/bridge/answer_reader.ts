// The page's answer reader, run as a worker: fetches a large answer the shell holds, reads its body
// as a stream and hands the bridge each piece of its top-level array as soon as the piece is
// whole (ArrayCutter), so that the page parses the first elements while the rest is still on its
// way, without the members the caller leaves out. Errors are handed over as their text.
import { ArrayCutter } from "./array_cutter";
import { withoutMembers } from "./left_out";
import type { ReadMessage, ReadRequest } from "./answer_messages";

interface ReaderScope {
  onmessage: ((event: MessageEvent<ReadRequest>) => void) | null;
  postMessage(message: ReadMessage): void;
}

const scope = globalThis as unknown as ReaderScope;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function read({ id, url, pieceLength, leftOut }: ReadRequest): Promise<void> {
  const names = new Set(leftOut);
  const post = (piece: string, last?: true) =>
    scope.postMessage({ id, piece: withoutMembers(piece, names), ...(last ? { last } : {}) });
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`the answer could not be fetched: ${response.status}`);
  const cutter = new ArrayCutter(pieceLength);
  if (response.body === null) {
    scope.postMessage({ id, whole: await response.text() });
    return;
  }
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    for (const piece of cutter.push(value)) post(piece);
  }
  const end = cutter.end();
  if ("whole" in end) {
    scope.postMessage({ id, whole: end.whole });
    return;
  }
  for (const piece of end.pieces) post(piece);
  post(end.last, true);
}

scope.onmessage = ({ data }) => {
  read(data).catch((error: unknown) => scope.postMessage({ id: data.id, error: errorText(error) }));
};
