// A list every project shares (the statuses, the task groups), listed once and kept in its signal.
// The page asks for it `quietly` at its start, before the gate has said whether the data can be
// read: that asking tells of no failure, and a caller that needs the list while it is on its way
// waits for it and, finding nothing, asks again and is told.
import type { Signal } from "@preact/signals";
import { registerCache } from "../caches";
import { attempt } from "../notices";

export function quietFirstLoader<T>(
  held: Signal<T[] | null>,
  list: () => Promise<T[]>,
  failureText: string,
): (quietly?: boolean) => Promise<void> {
  let loading: Promise<void> | null = null;
  let quietLoading = false; // whether the listing under way tells of no failure
  let listings = 0; // numbers the listings, so that a failed one forgets only itself
  registerCache(() => {
    held.value = null;
    loading = null;
    listings++;
  });
  const load = (quietly = false): Promise<void> => {
    if (loading && quietLoading && !quietly) return loading.then(() => (held.value === null ? load() : undefined));
    if (loading) return loading;
    quietLoading = quietly;
    const listing = ++listings;
    loading = (async () => {
      const listed = quietly ? await list().catch(() => undefined) : await attempt(failureText, list);
      if (listed) held.value = listed;
      // A failed listing is forgotten, so that the next asking tries again.
      else if (listings === listing) loading = null;
    })();
    return loading;
  };
  return load;
}
