// The one undo stack: every change that can be taken back is confirmed with an Undo button and kept
// here, so Ctrl+Z takes back the latest one still open wherever Undo was offered. Undoing sends the
// inverse commands; an entry is used once, from either place. An undo that gives false was refused
// (and said so). A restore, an erase or new demonstration data forgets every entry: the records
// they would change back may be gone.
import { registerCache } from "./caches";
import { announce, confirm, confirmations, dismissConfirmation } from "./notices";

interface Entry {
  text: string;
  undo: () => Promise<unknown>;
  confirmationId: number;
}

const kept = 50;
const stack: Entry[] = [];

export function offerUndo(text: string, undo: () => Promise<unknown>): void {
  const entry: Entry = { text, undo, confirmationId: confirm(text).id };
  const id = entry.confirmationId;
  confirmations.value = confirmations.value.map((shown) =>
    shown.id === id ? { ...shown, undo: () => run(entry) } : shown,
  );
  stack.push(entry);
  if (stack.length > kept) stack.shift();
}

async function run(entry: Entry): Promise<void> {
  const index = stack.indexOf(entry);
  if (index < 0) return;
  stack.splice(index, 1);
  dismissConfirmation(entry.confirmationId);
  if ((await entry.undo()) !== false) announce(`Undone: ${entry.text}`);
}

// Takes back the latest change still open: settles once its commands are answered; null when
// there is none.
export function undoLatest(): Promise<void> | null {
  const entry = stack[stack.length - 1];
  if (!entry) return null;
  return run(entry);
}

export function canUndo(): boolean {
  return stack.length > 0;
}

registerCache(() => {
  for (const entry of stack.splice(0)) dismissConfirmation(entry.confirmationId);
});
