// A large answer is held by the shell as raw deflate of the backend's text: deflated, it crosses
// from the app in a fraction of the time its text would take. Fetched once, it is inflated as it
// comes.
export async function fetchDeflated(url: string): Promise<ReadableStream<Uint8Array<ArrayBuffer>>> {
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`the answer could not be fetched: ${response.status}`);
  if (response.body === null) throw new Error("the answer came without a body");
  return response.body;
}

export function inflated(deflated: ReadableStream<Uint8Array<ArrayBuffer>>): ReadableStream<Uint8Array> {
  return deflated.pipeThrough(new DecompressionStream("deflate-raw"));
}

export async function fetchHeldAnswer(url: string): Promise<ReadableStream<Uint8Array>> {
  return inflated(await fetchDeflated(url));
}
