// Performance marks the page benchmark reads: each is set once, the first time the page reaches
// that point (its time counts from the navigation's start).
const set = new Set<string>();

export function markOnce(name: string): void {
  if (set.has(name) || typeof performance === "undefined") return;
  set.add(name);
  performance.mark(name);
}
