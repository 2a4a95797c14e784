// The backend's list orders, kept by the page after its own changes so that a record it creates or
// renames stands where the next listing will put it. Texts compare as the backend compares them:
// byte by byte in UTF-8, which is the order of their code points ("Ada" < "Bo" < "ada").

export function compareBytes(a: string, b: string): number {
  const length = Math.min(a.length, b.length);
  for (let index = 0; index < length; index++) {
    const left = a.charCodeAt(index);
    const right = b.charCodeAt(index);
    if (left === right) continue;
    // A surrogate (a code point past U+FFFF) sorts after every other UTF-16 unit in UTF-8.
    const surrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdfff;
    if (surrogate(left) !== surrogate(right)) return surrogate(left) ? 1 : -1;
    return left - right;
  }
  return a.length - b.length;
}

// Sorts by `first`, ties by id, both byte by byte; gives a new list.
export function sortedBy<T extends { id: string }>(list: readonly T[], first: (item: T) => string): T[] {
  return [...list].sort((a, b) => compareBytes(first(a), first(b)) || compareBytes(a.id, b.id));
}

// Puts `item` into the list in place of the entry with its id, or adds it.
export function replaced<T extends { id: string }>(list: readonly T[], item: T): T[] {
  const index = list.findIndex((entry) => entry.id === item.id);
  return index < 0 ? [...list, item] : list.map((entry, at) => (at === index ? item : entry));
}

// The instant a stored time names, in milliseconds; NaN for text that is no time. Stored times
// may carry up to nine fraction digits, which not every engine's Date.parse takes, so the
// fraction is cut to milliseconds first.
export function instantOf(text: string): number {
  const match = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})$/.exec(text);
  if (!match) return Number.NaN;
  const fraction = (match[2] ?? "").slice(0, 3).padEnd(3, "0");
  return Date.parse(`${match[1]}.${fraction}${match[3]}`);
}
