// What the two relays share: they run in script worlds of their own in the top frame, where alone
// the shell's message handlers are, take the calls the page's bridge announces on the document and
// post them. No script of the page's world can reach a handler, so whatever it announces is read
// here first: only texts and whole numbers are posted, and a text longer in UTF-8 than a call may
// be is refused at once, before any of it is posted.

export interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

// The message handler `name` of this script world, if it has one.
export function messageHandler(name: string): MessageHandler | undefined {
  const scope = window as unknown as { webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> } };
  return scope.webkit?.messageHandlers?.[name];
}

// Returns the line of JSON that opens an announced call's detail, as an object, and the text after
// it; none when the detail is not such a text.
export function readDetail(detail: unknown): { head: Record<string, unknown>; text: string } | null {
  if (typeof detail !== "string") return null;
  const cut = detail.indexOf("\n");
  if (cut < 0) return null;
  let head: unknown;
  try {
    head = JSON.parse(detail.slice(0, cut));
  } catch {
    return null;
  }
  if (head === null || typeof head !== "object" || Array.isArray(head)) return null;
  return { head: head as Record<string, unknown>, text: detail.slice(cut + 1) };
}

export const isCount = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
