// Every list the page keeps from the backend registers how to forget it here, so that after a
// restore, an erase or new demonstration data no view shows records that are no longer there.
const forgetters = new Set<() => void>();

export function registerCache(forget: () => void): void {
  forgetters.add(forget);
}

export function dropAllCaches(): void {
  for (const forget of forgetters) forget();
}

// The answer kept in `kept` under `key`, asked through `load` the first time; an answer that
// fails is forgotten, so the next asking tries again.
export function askedOnce<T>(kept: Map<string, Promise<T>>, key: string, load: () => Promise<T>): Promise<T> {
  let found = kept.get(key);
  if (!found) {
    found = load();
    found.catch(() => kept.delete(key));
    kept.set(key, found);
  }
  return found;
}
