// Lists of records the page keeps per owner (a project's people, a topic's threads, a thread's
// messages): read once when a view first shows them, then kept current by the page's own changes.
// Every store registers how to forget itself, so a restore or an erase drops what it held.
import { signal, type ReadonlySignal } from "@preact/signals";
import { registerCache } from "./caches";

export interface RecordLists<T> {
  // Every list held, by owner; a view reads it to follow changes.
  readonly all: ReadonlySignal<ReadonlyMap<string, readonly T[]>>;
  // The owner's list, or undefined while it has not been read.
  of(owner: string): readonly T[] | undefined;
  set(owner: string, list: readonly T[]): void;
  // Changes the owner's list when it is held; a list not yet read stays unread.
  change(owner: string, update: (list: readonly T[]) => readonly T[]): void;
  forget(owner: string): void;
}

export function recordLists<T>(): RecordLists<T> {
  const all = signal<ReadonlyMap<string, readonly T[]>>(new Map());
  registerCache(() => {
    all.value = new Map();
  });
  const store = (owner: string, list: readonly T[] | undefined) => {
    const next = new Map(all.value);
    if (list === undefined) next.delete(owner);
    else next.set(owner, list);
    all.value = next;
  };
  return {
    all,
    of: (owner) => all.value.get(owner),
    set: (owner, list) => store(owner, list),
    change: (owner, update) => {
      const list = all.value.get(owner);
      if (list !== undefined) store(owner, update(list));
    },
    forget: (owner) => store(owner, undefined),
  };
}

// Puts `item` into the list in place of the entry with its id, or adds it.
export function replaced<T extends { id: string }>(list: readonly T[], item: T): T[] {
  const index = list.findIndex((entry) => entry.id === item.id);
  return index < 0 ? [...list, item] : list.map((entry, at) => (at === index ? item : entry));
}
