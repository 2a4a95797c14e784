// The one door to the backend: window.tessel.invoke, which the program's bridge puts on the page
// before any script runs. A call resolves with the command's answer and rejects with an Error
// whose message is the backend's rejection text, word for word.

export interface TesselBridge {
  // `onPiece`, when given, hears each run of a long array answer's elements, in order, as it is
  // parsed; the promise still resolves with the whole answer. A short answer comes whole only.
  // The members named in `leftOut` are taken out of each element of an array answer.
  invoke(
    name: string,
    args?: unknown,
    onPiece?: (items: readonly unknown[]) => void,
    leftOut?: readonly string[],
  ): Promise<unknown>;
  channel(callback: (payload: unknown) => void): string;
}

declare global {
  interface Window {
    tessel: TesselBridge;
  }
}

function bridge(): TesselBridge {
  return globalThis.window.tessel;
}

// Calls a command by name; the generated client is the only caller.
export function call<Answer>(name: string, args: object): Promise<Answer> {
  return bridge().invoke(name, args) as Promise<Answer>;
}

// The commands whose list answer may be taken as it arrives.
export type ListedInPieces = "list_tasks";

// Calls the list command `name` (no arguments), as the generated client does, handing `onPiece`
// each run of the list's elements as it arrives, in the answer's order, before the whole list
// resolves (a short answer comes whole only). `Item` is the command's element type; the members
// named in `leftOut`, which the caller does not keep, are left out of every element before it is
// parsed, so they cost neither parsing nor memory.
export function listInPieces<Item, Left extends keyof Item & string = never>(
  name: ListedInPieces,
  onPiece: (items: readonly Omit<Item, Left>[]) => void,
  leftOut: readonly Left[] = [],
): Promise<Omit<Item, Left>[]> {
  return bridge().invoke(name, {}, (items) => onPiece(items as readonly Omit<Item, Left>[]), leftOut) as Promise<
    Omit<Item, Left>[]
  >;
}

// Opens a channel on which the backend sends events to `callback`; gives the reference to pass
// as the command's argument.
export function openChannel<Event>(callback: (event: Event) => void): string {
  return bridge().channel((payload) => callback(payload as Event));
}

// Returns the text of a rejection: the backend's text as it came, or what was thrown.
export function rejectionText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}
