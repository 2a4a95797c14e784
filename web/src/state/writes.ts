// Writes go through here. Writes to one record (one key, such as "project:<id>") run one after the
// other in the order they were asked for, so two changes to a record never reach the backend out
// of order; writes to different records run side by side. The saving state of the status line
// follows every write.
import { signal, computed } from "@preact/signals";
import { announce, reportError } from "./notices";

export type SaveState = "idle" | "saving" | "saved" | "failed";

const pending = signal(0);
const lastOutcome = signal<"saved" | "failed" | null>(null);
// How many writes were stored and how many failed in this page's life.
let stored = 0;
let failed = 0;
// Who waits for no write to be under way.
let settledWaiters: Array<() => void> = [];

export const saveState = computed<SaveState>(() => {
  if (pending.value > 0) return "saving";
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
  private readonly tails = new Map<string, Promise<unknown>>();

  // Queues `work` behind every earlier write to `key`; resolves or rejects with its outcome.
  run<T>(key: string, work: () => Promise<T>): Promise<T> {
    const previous = this.tails.get(key) ?? Promise.resolve();
    const next = previous.then(
      () => work(),
      () => work(),
    );
    const tail = next.catch(() => undefined);
    this.tails.set(key, tail);
    void tail.then(() => {
      if (this.tails.get(key) === tail) this.tails.delete(key);
    });
    return next;
  }

  // Whether a write to `key` is queued or running.
  busy(key: string): boolean {
    return this.tails.has(key);
  }
}

const queue = new WriteQueue();

// Runs a write to the record `key` in its turn and reports it to the status line. A rejection is
// reported as "{action}: {text}" and gives undefined.
export async function write<T>(key: string, action: string, work: () => Promise<T>) {
  pending.value++;
  try {
    await gate();
    const result = await queue.run(key, work);
    stored++;
    lastOutcome.value = "saved";
    return { ok: true as const, value: result };
  } catch (error) {
    failed++;
    lastOutcome.value = "failed";
    reportError(action, error);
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

// The count of writes stored and of writes that failed so far.
export function writeTally(): { stored: number; failed: number } {
  return { stored, failed };
}
