import { test } from "node:test";
import assert from "node:assert/strict";
import { CardSizes } from "../src/views/board/card_sizes";

// Node has no ResizeObserver: this one, in place before any is made, hands its callback to the
// test, which plays the frame.
type Callback = (entries: readonly ResizeObserverEntry[]) => void;
let deliver: Callback = () => {};
const watched = new Set<object>();
globalThis.ResizeObserver = class {
  constructor(callback: Callback) {
    deliver = callback;
  }
  observe(target: object) {
    watched.add(target);
  }
  unobserve(target: object) {
    watched.delete(target);
  }
  disconnect() {
    watched.clear();
  }
} as unknown as typeof ResizeObserver;

function element(card: string | undefined, isConnected = true) {
  return { dataset: card === undefined ? {} : { card }, isConnected } as unknown as HTMLElement;
}

function entry(target: HTMLElement, height: number) {
  return { target, borderBoxSize: [{ blockSize: height, inlineSize: 200 }] } as unknown as ResizeObserverEntry;
}

test("a card's height is kept as the frame lays it out, and every cell hears of each change", () => {
  const sizes = new CardSizes();
  const heard: boolean[] = [];
  const stop = sizes.listen((heightsChanged) => heard.push(heightsChanged));
  const [a, b, gone, cell] = [element("a"), element("b"), element("gone", false), element(undefined)];
  for (const target of [a, b, gone, cell]) sizes.watch(target);
  deliver([entry(a, 60), entry(b, 80)]);
  assert.deepEqual([sizes.heights.of("a"), sizes.heights.of("b"), sizes.heights.of("c")], [60, 80, 70]);
  assert.deepEqual(heard, [true], "one call for the frame's sizes");

  deliver([entry(a, 98)]); // a blocker or a deadline drawn on the card makes it taller
  assert.equal(sizes.heights.of("a"), 98);
  deliver([entry(gone, 0), entry(cell, 400)]); // a card taken out of the page, a cell grown
  assert.equal(sizes.heights.of("gone"), (98 + 80) / 2, "a card no longer shown keeps no height");
  deliver([entry(b, 80)]); // drawn anew elsewhere, as tall as before (a card moved to another column)
  assert.deepEqual(heard, [true, true, false, false], "cells hear whether any card's height changed");

  sizes.unwatch(b);
  assert.ok(!watched.has(b));
  stop();
  deliver([entry(a, 60)]);
  assert.equal(heard.length, 4, "a cell that stopped listening hears nothing");
  sizes.disconnect();
  assert.equal(watched.size, 0);
});
