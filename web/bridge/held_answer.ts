// A large answer is held by the shell as raw deflate of the backend's text: deflated, it crosses
// from the app in a fraction of the time its text would take. Fetched once, it is inflated as it
// comes.
export async function fetchHeldAnswer(url: string): Promise<ReadableStream<Uint8Array>> {
  const response = await fetch(url, { cache: "no-store" });
  if (!response.ok) throw new Error(`the answer could not be fetched: ${response.status}`);
  if (response.body === null) throw new Error("the answer came without a body");
  return response.body.pipeThrough(new DecompressionStream("deflate-raw"));
}
