import { test } from "node:test";
import assert from "node:assert/strict";
import { afterPaint, nextRowsDrawn, rowsPerStep, screenful } from "../src/ui/first_screenful";

// Frames and time run by hand: each call of `frame()` runs the callbacks asked for before it, and
// `tick(ms)` moves the clock on, running the timers then due.
function frames(): { frame: () => void; tick: (ms: number) => void; restore: () => void } {
  let waiting = new Map<number, () => void>();
  let next = 1;
  const scope = globalThis as unknown as Record<string, unknown>;
  const kept = { setTimeout: scope.setTimeout, clearTimeout: scope.clearTimeout };
  let now = 0;
  const timers = new Map<number, { at: number; callback: () => void }>();
  scope.setTimeout = (callback: () => void, ms: number) => {
    timers.set(next, { at: now + ms, callback });
    return next++;
  };
  scope.clearTimeout = (id: number) => timers.delete(id);
  scope.requestAnimationFrame = (callback: () => void) => {
    waiting.set(next, callback);
    return next++;
  };
  scope.cancelAnimationFrame = (id: number) => waiting.delete(id);
  return {
    tick: (ms) => {
      now += ms;
      for (const [id, timer] of [...timers]) {
        if (timer.at > now) continue;
        timers.delete(id);
        timer.callback();
      }
    },
    restore: () => Object.assign(scope, kept),
    frame: () => {
      const due = waiting;
      waiting = new Map();
      for (const callback of due.values()) callback();
    },
  };
}

test("the rest waits for the frame that shows the first rows to be painted, not for a timer", () => {
  const { frame, tick, restore } = frames();
  try {
    let runs = 0;
    afterPaint(() => runs++);
    // A late frame: an effect's own fallback would have run by now.
    tick(100);
    assert.equal(runs, 0);
    frame(); // the frame that paints the first rows
    assert.equal(runs, 0);
    frame(); // the next one: the first is painted
    assert.equal(runs, 1);
    tick(2000);
    frame();
    assert.equal(runs, 1);
  } finally {
    restore();
  }
});

test("a window that paints no frame gets the rest after a while, and a list gone first gets nothing", () => {
  const { frame, tick, restore } = frames();
  try {
    let runs = 0;
    afterPaint(() => runs++);
    tick(999);
    assert.equal(runs, 0);
    tick(1);
    assert.equal(runs, 1);
    frame();
    frame();
    assert.equal(runs, 1);
    const stop = afterPaint(() => runs++);
    stop();
    frame();
    frame();
    tick(2000);
    assert.equal(runs, 1);
  } finally {
    restore();
  }
});

test("the rest of a long list comes a step each painted frame, then every row at once", () => {
  const steps: number[] = [];
  for (let drawn = screenful; drawn !== Number.POSITIVE_INFINITY; drawn = nextRowsDrawn(drawn, 650)) {
    steps.push(drawn);
  }
  assert.deepEqual(steps, [30, 150, 270, 390, 510, 630]);
  // A short list is whole after its first paint, as is a list whose last step is exact.
  assert.equal(nextRowsDrawn(screenful, 10), Number.POSITIVE_INFINITY);
  assert.equal(nextRowsDrawn(screenful, screenful + rowsPerStep), Number.POSITIVE_INFINITY);
});
