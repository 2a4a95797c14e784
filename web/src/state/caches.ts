// Every list the page keeps from the backend registers how to forget it here, so that after a
// restore, an erase or new demonstration data no view shows records that are no longer there.
const forgetters = new Set<() => void>();

export function registerCache(forget: () => void): void {
  forgetters.add(forget);
}

export function dropAllCaches(): void {
  for (const forget of forgetters) forget();
}
