// Writes go through here. Writes under one key (one stored file, see write_keys.ts) run one after
// the other in the order they were asked for, so two changes to a file never reach the backend out
// of order; writes under different keys run side by side, and a write under several keys waits
// for each. The saving state of the status line
// follows every write.
import { signal, computed } from "@preact/signals";
import { announce, openErrors, reportError } from "./notices";
import { dataFolderKey, type WriteKey } from "./write_keys";

export type SaveState = "idle" | "saving" | "saved" | "failed";

const pending = signal(0);
const lastOutcome = signal<"saved" | "failed" | null>(null);
// The notice of the last failed write: once it is closed, the failure is no longer shown.
const lastFailure = signal<number | null>(null);
// How many writes were stored and how many failed in this page's life.
let stored = 0;
let failed = 0;
// Who waits for no write to be under way.
let settledWaiters: Array<() => void> = [];
// How many changes were started in this page's life: every write but the saves of what is typed.
let changes = 0;

export const saveState = computed<SaveState>(() => {
  if (pending.value > 0) return "saving";
  if (lastOutcome.value === "failed" && !openErrors.value.some((notice) => notice.id === lastFailure.value))
    return "idle";
  return lastOutcome.value ?? "idle";
});

// Runs before the first write of this page's life (see setBeforeFirstWrite).
let beforeFirstWrite: (() => Promise<void>) | null = null;
let firstWriteGate: Promise<void> | null = null;

// Sets work that must finish before any write starts: a data folder that holds nothing yet is
// stamped with the current data version first, so that what is written is never taken for old
// data at the next start.
export function setBeforeFirstWrite(work: (() => Promise<void>) | null): void {
  beforeFirstWrite = work;
  firstWriteGate = null;
}

function gate(): Promise<void> {
  if (!beforeFirstWrite) return Promise.resolve();
  firstWriteGate ??= beforeFirstWrite();
  return firstWriteGate;
}

export class WriteQueue {
  // The last write asked for under each key, settled or not yet; a key leaves when its last write
  // has settled.
  private readonly tails = new Map<WriteKey, Promise<unknown>>();
  // The last exclusive write while it is under way: every later write waits for it.
  private barrier: Promise<unknown> | null = null;

  // Queues `work` behind every earlier write to any of `keys` (behind every earlier write at all
  // when one is the data folder's key); resolves or rejects with its outcome.
  run<T>(keys: WriteKey | readonly WriteKey[], work: () => Promise<T>): Promise<T> {
    const named = typeof keys === "string" ? [keys] : [...new Set(keys)];
    const exclusive = named.includes(dataFolderKey);
    const before = exclusive ? [...this.tails.values()] : named.flatMap((key) => this.tails.get(key) ?? []);
    if (this.barrier && !before.includes(this.barrier)) before.push(this.barrier);
    // Tails never reject: a refused write does not hold back the next.
    const next = Promise.all(before).then(() => work());
    const tail = next.catch(() => undefined);
    for (const key of named) this.tails.set(key, tail);
    if (exclusive) this.barrier = tail;
    void tail.then(() => {
      for (const key of named) if (this.tails.get(key) === tail) this.tails.delete(key);
      if (this.barrier === tail) this.barrier = null;
    });
    return next;
  }

  // Whether a write to `key` is queued or running.
  busy(key: WriteKey): boolean {
    return this.tails.has(key);
  }
}

const queue = new WriteQueue();

// Runs a write under `keys` in its turn and reports it to the status line. A rejection is reported
// as "{action}: {text}" and gives { ok: false }. `kind` "save" marks the save of what is typed into a
// document, which is no change an Undo is offered beside.
export async function write<T>(
  keys: WriteKey | readonly WriteKey[],
  action: string,
  work: () => Promise<T>,
  kind: "change" | "save" = "change",
) {
  if (kind === "change") changes++;
  pending.value++;
  try {
    await gate();
    const result = await queue.run(keys, work);
    stored++;
    lastOutcome.value = "saved";
    return { ok: true as const, value: result };
  } catch (error) {
    failed++;
    lastOutcome.value = "failed";
    lastFailure.value = reportError(action, error).id;
    return { ok: false as const };
  } finally {
    pending.value--;
    if (pending.value === 0) {
      if (lastOutcome.value === "saved") announce("All changes saved");
      const waiters = settledWaiters;
      settledWaiters = [];
      for (const resolve of waiters) resolve();
    }
  }
}

// Resolves once no write is queued or under way (at once when none is).
export function writesSettled(): Promise<void> {
  if (pending.value === 0) return Promise.resolve();
  return new Promise((resolve) => settledWaiters.push(resolve));
}

// The count of changes started so far (see `write`).
export function changesStarted(): number {
  return changes;
}

// The count of writes stored and of writes that failed so far.
export function writeTally(): { stored: number; failed: number } {
  return { stored, failed };
}
