// Long lists draw the rows a window shows first and the rest once the frame that shows them is
// painted, so that a view's first frame waits for one screenful rather than for every row; the rest
// follow a step each painted frame, before a person could scroll to them. A list's own limit (a
// "Show more" button) still applies on top.
import { useLayoutEffect, useState } from "preact/hooks";

// More rows than the tallest window shows of any list.
export const screenful = 30;

// How long the rest waits at most for that frame: a window that is not shown paints none.
const frameAwaited = 1000;

// Runs `then` once the frame after this moment is painted: at the start of the frame that follows
// it, or after `frameAwaited` ms when no frame comes. Answers how to call it off.
export function afterPaint(then: () => void): () => void {
  let first = 0;
  let second = 0;
  const run = () => {
    stop();
    then();
  };
  const timer = setTimeout(run, frameAwaited);
  const stop = () => {
    clearTimeout(timer);
    cancelAnimationFrame(first);
    cancelAnimationFrame(second);
  };
  first = requestAnimationFrame(() => {
    second = requestAnimationFrame(run);
  });
  return stop;
}

// How many more rows each painted frame adds after the first screenful: on a list of hundreds, a
// step's rows take well under a frame's worth of the main thread, where all of them at once held it
// for over 100 ms.
export const rowsPerStep = 120;

// How many rows to draw after `drawn` once a frame is painted: every row (Infinity) once the step
// reaches the list's `total`, so that rows added later are drawn at once.
export function nextRowsDrawn(drawn: number, total: number): number {
  return drawn + rowsPerStep >= total ? Number.POSITIVE_INFINITY : drawn + rowsPerStep;
}

// How many of `total` rows to draw now: `screenful` until the frame where the rows first came
// (`ready`) is painted, then `rowsPerStep` more after each painted frame, and every row once all
// have been drawn.
export function useRowsDrawn(ready: boolean, total: number): number {
  const [drawn, setDrawn] = useState(screenful);
  // An effect may run before its frame is painted (a frame that comes late), so each step waits for
  // the paint itself.
  useLayoutEffect(() => {
    if (!ready || drawn === Number.POSITIVE_INFINITY) return;
    return afterPaint(() => setDrawn((now) => nextRowsDrawn(now, total)));
  }, [ready, drawn, total]);
  return drawn;
}
