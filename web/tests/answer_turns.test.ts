import { test } from "node:test";
import assert from "node:assert/strict";
import { takeTurn } from "../bridge/answer_turns";

// A clock that moves on by `cost` ms each time a message is taken.
function timed(cost: number) {
  let now = 0;
  return { clock: () => now, spend: () => (now += cost) };
}

test("a turn takes messages until its budget is spent, and always one", () => {
  for (const [cost, budget, taken] of [
    [1, 8, 8], // cheap pieces: as many as fit
    [3, 8, 3], // the one that goes past the budget ends the turn
    [20, 8, 1], // a dear piece is taken alone
    [0, 8, 10], // free pieces: every one waiting
  ] as const) {
    const waiting = Array.from({ length: 10 }, (_, index) => index);
    const seen: number[] = [];
    const { clock, spend } = timed(cost);
    const more = takeTurn(waiting, (message) => (seen.push(message), spend(), true), clock, budget);
    assert.equal(seen.length, taken, `${cost} ms a piece`);
    assert.deepEqual(
      waiting,
      Array.from({ length: 10 - taken }, (_, index) => index + taken),
    );
    assert.equal(more, taken < 10);
  }
});

test("pieces taken in turns of any budget give the same answer, in order", () => {
  const pieces = Array.from({ length: 25 }, (_, index) => `{"n":${index}},{"n":${index + 0.5}}`);
  const whole = JSON.parse(`[${pieces.join(",")}]`);
  for (const budget of [0, 2, 7, 1000]) {
    const waiting = [...pieces];
    const items: unknown[] = [];
    const { clock, spend } = timed(1);
    let turns = 0;
    while (waiting.length > 0) {
      turns++;
      takeTurn(waiting, (piece) => (items.push(...JSON.parse(`[${piece}]`)), spend(), true), clock, budget);
    }
    assert.deepEqual(items, whole, `budget ${budget}`);
    assert.equal(turns, Math.ceil(25 / Math.max(1, budget)), `budget ${budget}`);
  }
});

test("a message that cannot be taken yet stays in front and ends the turn", () => {
  const waiting = ["a", "held", "b"];
  const seen: string[] = [];
  const more = takeTurn(
    waiting,
    (message) => message !== "held" && (seen.push(message), true),
    () => 0,
  );
  assert.deepEqual(seen, ["a"]);
  assert.deepEqual(waiting, ["held", "b"]);
  assert.equal(more, false); // nothing to take until it is let through
});
