// Undo for the board's changes: each reversible change is confirmed with an Undo button and kept on
// a stack, so Ctrl+Z takes back the latest one still open. Undoing sends the inverse commands; an
// entry is used once, from either place. An undo that gives false was refused (and said so).
import { announce, confirm, dismissConfirmation } from "../notices";

interface Entry {
  text: string;
  undo: () => Promise<unknown>;
  confirmationId: number;
}

const kept = 50;
const stack: Entry[] = [];

export function offerUndo(text: string, undo: () => Promise<unknown>): void {
  const entry: Entry = { text, undo, confirmationId: 0 };
  entry.confirmationId = confirm(text, () => run(entry)).id;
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

// Takes back the latest change still open; false when there is none.
export function undoLatest(): boolean {
  const entry = stack[stack.length - 1];
  if (!entry) return false;
  void run(entry);
  return true;
}

export function canUndo(): boolean {
  return stack.length > 0;
}
