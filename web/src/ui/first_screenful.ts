// Long lists draw the rows a window shows first and the rest a frame later, so that a view's
// first frame waits for one screenful rather than for every row; the rest follow before a person
// could scroll to them. A list's own limit (a "Show more" button) still applies on top.
import { useEffect, useState } from "preact/hooks";

// More rows than the tallest window shows of any list.
export const screenful = 30;

// How many rows to draw now: `screenful` until the frame after the one where the rows first came
// (`ready`), every row from then on.
export function useRowsDrawn(ready: boolean): number {
  const [drawn, setDrawn] = useState(screenful);
  // An effect runs once its frame is painted.
  useEffect(() => {
    if (ready) setDrawn(Number.POSITIVE_INFINITY);
  }, [ready]);
  return drawn;
}
