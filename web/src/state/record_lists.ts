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
  // The owner's list as held; when it is not, or `again` is asked, listed through `list` and kept
  // (callers asking at the same time share one listing). Rejects with the listing's reason,
  // keeping what was held.
  read(owner: string, list: () => Promise<readonly T[]>, again?: boolean): Promise<readonly T[]>;
}

export function recordLists<T>(): RecordLists<T> {
  const all = signal<ReadonlyMap<string, readonly T[]>>(new Map());
  const listing = new Map<string, Promise<readonly T[]>>();
  registerCache(() => {
    all.value = new Map();
    listing.clear();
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
    read: (owner, list, again = false) => {
      const held = all.value.get(owner);
      if (held !== undefined && !again) return Promise.resolve(held);
      let pending = listing.get(owner);
      if (!pending) {
        const started = list().then(
          (listed) => {
            if (listing.get(owner) === started) {
              listing.delete(owner);
              // A list read meanwhile (a view opened) is as current as this one.
              if (again || !all.value.has(owner)) store(owner, listed);
            }
            return all.value.get(owner) ?? listed;
          },
          (error: unknown) => {
            if (listing.get(owner) === started) listing.delete(owner);
            throw error;
          },
        );
        pending = started;
        listing.set(owner, pending);
      }
      return pending;
    },
  };
}

// Puts `item` into the list in place of the entry with its id, or adds it.
export function replaced<T extends { id: string }>(list: readonly T[], item: T): T[] {
  const index = list.findIndex((entry) => entry.id === item.id);
  return index < 0 ? [...list, item] : list.map((entry, at) => (at === index ? item : entry));
}
