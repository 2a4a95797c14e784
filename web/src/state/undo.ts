// Undo: every change that can be taken back is confirmed with an Undo button, which works while its
// confirmation shows. Ctrl+Z takes back only the change the person was offered last, and only
// while that confirmation still shows and no other change has started since (one without Undo
// leaves nothing to undo). Undoing sends the inverse commands and shows "Undone" only when they were
// all stored; an entry is used once, from either place. A restore, an erase or new demonstration
// data forgets every entry: the records they would change back may be gone.
import { registerCache } from "./caches";
import { confirm, confirmations, dismissConfirmation } from "./notices";
import { changesStarted } from "./writes";

interface Entry {
  text: string;
  // Gives true when everything was put back, false when a step was refused (and said so).
  undo: () => Promise<boolean>;
  confirmationId: number;
  changesAt: number; // the count of changes started when it was offered
  used: boolean;
}

// The entries whose confirmations may still show, by confirmation.
const open = new Map<number, Entry>();
let latest: Entry | null = null;

function showing(entry: Entry): boolean {
  return confirmations.value.some((shown) => shown.id === entry.confirmationId);
}

export function offerUndo(text: string, undo: () => Promise<boolean>): void {
  for (const [id, entry] of open) if (!showing(entry)) open.delete(id);
  const entry: Entry = { text, undo, confirmationId: confirm(text).id, changesAt: changesStarted(), used: false };
  const id = entry.confirmationId;
  confirmations.value = confirmations.value.map((shown) =>
    shown.id === id ? { ...shown, undo: () => run(entry) } : shown,
  );
  open.set(id, entry);
  latest = entry;
}

async function run(entry: Entry): Promise<void> {
  if (entry.used) return;
  entry.used = true;
  open.delete(entry.confirmationId);
  if (latest === entry) latest = null;
  dismissConfirmation(entry.confirmationId);
  if ((await entry.undo()) === true) confirm(`Undone: ${entry.text}`);
}

// The change Ctrl+Z would take back: the last one offered, while its confirmation shows and no
// change has started since.
function keyTarget(): Entry | null {
  const entry = latest;
  if (!entry || entry.used || !showing(entry) || entry.changesAt !== changesStarted()) return null;
  return entry;
}

// Takes back the change last offered: settles once its commands are answered; null when there is
// nothing Ctrl+Z may take back.
export function undoLatest(): Promise<void> | null {
  const entry = keyTarget();
  return entry ? run(entry) : null;
}

export function canUndo(): boolean {
  return keyTarget() !== null;
}

registerCache(() => {
  for (const entry of open.values()) {
    entry.used = true;
    dismissConfirmation(entry.confirmationId);
  }
  open.clear();
  latest = null;
});
