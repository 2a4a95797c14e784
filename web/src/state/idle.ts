// Work that can wait for a quiet moment, such as reading ahead what a person is likely to open
// next: it runs in an idle period where the browser offers them, else (WebKitGTK has none) after
// `delay` ms; in either case after `timeout` ms at the latest.
export function whenIdle(work: () => void, delay: number, timeout: number): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => work(), { timeout });
  else setTimeout(work, Math.min(delay, timeout));
}

// Runs `work` once the next frame is painted and the page is idle: for what is read ahead after
// the page's start.
export function afterNextFrameWhenIdle(work: () => void): void {
  requestAnimationFrame(() => whenIdle(work, 0, 500));
}
