// Work that can wait for a quiet moment, such as reading ahead what a person is likely to open
// next: it runs in an idle period where the browser offers them, else (WebKitGTK has none) after
// `delay` ms; in either case after `timeout` ms at the latest.
export function whenIdle(work: () => void, delay: number, timeout: number): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => work(), { timeout });
  else setTimeout(work, Math.min(delay, timeout));
}
