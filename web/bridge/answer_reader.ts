// The page's answer reader, run as a worker: fetches a large answer the shell holds, reads it as a
// stream as it is inflated and hands the bridge each piece of its top-level array as soon as the
// piece is whole (ArrayCutter), so that the page parses the first elements while the rest is still
// on its way, without the members the caller leaves out. Errors are handed over as their text.
// What is not one array alone is handed over whole: for that, the answer's deflated bytes are
// kept while it is read (a fraction of its text), and not the text itself, so that what has been
// cut and posted can go.
import { ArrayCutter } from "./array_cutter";
import { fetchDeflated, inflated } from "./held_answer";
import { arrayWithoutMembers } from "./left_out";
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
    scope.postMessage({ id, piece: arrayWithoutMembers(piece, names), ...(last ? { last } : {}) });
  const [body, kept] = (await fetchDeflated(url)).tee();
  const reader = inflated(body).getReader();
  const cutter = new ArrayCutter(pieceLength);
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    // The text comes in a few hundred kilobytes a read (held_answer.ts inflates it a slice at a
    // time), so each read's pieces go to the page before the next is waited for.
    for (const piece of cutter.push(value)) post(piece);
  }
  const end = cutter.end();
  if ("notOneArray" in end) {
    scope.postMessage({ id, whole: await new Response(inflated(kept)).text() });
    return;
  }
  for (const piece of end.pieces) post(piece);
  post(end.last, true);
  kept.cancel().catch(() => undefined);
}

scope.onmessage = ({ data }) => {
  read(data).catch((error: unknown) => scope.postMessage({ id: data.id, error: errorText(error) }));
};
