// A large answer is held by the shell as raw deflate of the backend's text: deflated, it crosses
// from the app in a fraction of the time its text would take. Fetched once, it is inflated as it
// comes.
export async function fetchDeflated(url: string): Promise<ReadableStream<Uint8Array<ArrayBuffer>>> {
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`the answer could not be fetched: ${response.status}`);
  if (response.body === null) throw new Error("the answer came without a body");
  return response.body;
}

// The deflated bytes arrive in pieces that grow to megabytes while the reader is busy, and one
// piece is inflated in one step: tens of megabytes of text would come out at once, a second after
// the first of them could have been read. They are inflated a slice at a time instead.
const deflatedSlice = 64 * 1024;

export function inSlices(): TransformStream<Uint8Array<ArrayBuffer>, Uint8Array<ArrayBuffer>> {
  return new TransformStream({
    transform(chunk, controller) {
      for (let at = 0; at < chunk.length; at += deflatedSlice) {
        controller.enqueue(chunk.subarray(at, at + deflatedSlice));
      }
    },
  });
}

export function inflated(deflated: ReadableStream<Uint8Array<ArrayBuffer>>): ReadableStream<Uint8Array> {
  return deflated.pipeThrough(inSlices()).pipeThrough(new DecompressionStream("deflate-raw"));
}

export async function fetchHeldAnswer(url: string): Promise<ReadableStream<Uint8Array>> {
  return inflated(await fetchDeflated(url));
}
