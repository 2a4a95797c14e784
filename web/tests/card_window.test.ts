import { test } from "node:test";
import assert from "node:assert/strict";
import {
  bandOf,
  cardGap,
  cardWindow,
  endsInBand,
  CardHeights,
  sameCardsDrawn,
  type WindowPart,
} from "../src/views/board/card_window";

// Cards of 60 px with the list's 6 px gap: card i stands from 66 i to 66 i + 60.
const pitch = 60 + cardGap;
const even = (count: number) => Array.from({ length: count }, () => 60);

// The parts as "a-b" for drawn cards and "[a-b h]" for a spacer of height h.
function shown(parts: readonly WindowPart[]): string {
  return parts
    .map((part) => (part.drawn ? `${part.start}-${part.end}` : `[${part.start}-${part.end} ${part.height}]`))
    .join(" ");
}

// The list's height as the page lays it out: each part one item, with the gap between items.
function laidOut(parts: readonly WindowPart[], heights: readonly number[]): number {
  const items = parts.flatMap((part) => (part.drawn ? heights.slice(part.start, part.end) : [part.height]));
  return items.reduce((sum, height) => sum + height, 0) + cardGap * (items.length - 1);
}

test("the cards drawn are those reaching into the band, with spacers as tall as the cards they stand for", () => {
  const heights = even(1000);
  const cases: [from: number, to: number, expected: string][] = [
    [0, 700, `0-11 [11-1000 ${989 * pitch - cardGap}]`], // the top of a column: no spacer above
    [pitch * 400 + 30, pitch * 410, `[0-400 ${400 * pitch - cardGap}] 400-410 [410-1000 ${590 * pitch - cardGap}]`],
    [pitch * 400 + 61, pitch * 410 + 1, `[0-401 ${401 * pitch - cardGap}] 401-411 [411-1000 ${589 * pitch - cardGap}]`], // a gap is no card
    [pitch * 995, pitch * 2000, `[0-995 ${995 * pitch - cardGap}] 995-1000`], // the end, and past it
    [pitch * 5000, pitch * 6000, `[0-1000 ${1000 * pitch - cardGap}]`], // nothing of it in view
  ];
  for (const [from, to, expected] of cases) {
    const parts = cardWindow(heights, from, to, []);
    assert.equal(shown(parts), expected, `band ${from} to ${to}`);
    assert.equal(laidOut(parts, heights), 1000 * pitch - cardGap, "the list keeps its full height");
  }
  assert.equal(shown(cardWindow(even(3), 0, 10_000, [])), "0-3", "a short cell is drawn whole");
  assert.equal(shown(cardWindow([], 0, 700, [0])), "", "an empty cell draws nothing");
});

test("cards of different heights place the band where they really stand", () => {
  const heights = [40, 100, 40, 100, 40, 100];
  // Tops: 0, 46, 152, 198, 304, 350.
  assert.equal(shown(cardWindow(heights, 150, 200, [])), "[0-2 146] 2-4 [4-6 146]");
  assert.equal(laidOut(cardWindow(heights, 150, 200, []), heights), 420 + 5 * cardGap);
});

test("the focused or dragged card is drawn wherever it is, between spacers", () => {
  const heights = even(700);
  const parts = cardWindow(heights, 0, 700, [500, 3, 699]);
  assert.equal(
    shown(parts),
    `0-11 [11-500 ${489 * pitch - cardGap}] 500-501 [501-699 ${198 * pitch - cardGap}] 699-700`,
  );
  assert.equal(laidOut(parts, heights), 700 * pitch - cardGap);
  assert.equal(
    shown(cardWindow(heights, 0, 700, [11])),
    `0-12 [12-700 ${688 * pitch - cardGap}]`,
    "next to the band it joins it",
  );
  assert.equal(
    shown(cardWindow(heights, 0, 700, [-1, 700])),
    `0-11 [11-700 ${689 * pitch - cardGap}]`,
    "no card is no card",
  );
});

test("the band covers the view and a margin, and moves in steps", () => {
  const band = bandOf(5000, 600);
  assert.ok(band.top <= 5000 - 300 && band.bottom >= 5600 + 300, JSON.stringify(band));
  assert.ok(band.bottom - band.top <= 600 + 2 * 320 + 2 * 240, "a few screens, not the column");
  assert.deepEqual(bandOf(5010, 600), band, "a small scroll keeps the band");
  assert.equal(bandOf(0, 600).top, 0);
});

test("a window that draws the same cards is the same, whatever the spacers' heights", () => {
  const heights = even(100);
  const parts = cardWindow(heights, 0, 700, []);
  assert.ok(
    sameCardsDrawn(
      parts,
      cardWindow(
        heights.map((height, index) => (index > 50 ? 80 : height)),
        0,
        700,
        [],
      ),
    ),
  );
  assert.ok(!sameCardsDrawn(parts, cardWindow(heights, 0, 700, [50])));
  assert.ok(!sameCardsDrawn(parts, cardWindow(heights, 0, 800, [])));
});

test("a card never drawn is taken to be as tall as the average of those drawn", () => {
  const heights = new CardHeights();
  assert.ok(heights.of("a") > 0, "some height before any card is drawn");
  heights.set("a", 50);
  heights.set("b", 70);
  heights.set("b", 90); // drawn again, taller
  assert.equal(heights.of("a"), 50);
  assert.equal(heights.of("b"), 90);
  assert.equal(heights.of("c"), 70);
});

test("a list ends in the band while more cards at its end would reach into it", () => {
  const height = (index: number) => [40, 60, 100][index] ?? 50;
  for (const [count, to, ends] of [
    [0, 10, true], // an empty list in view
    [0, 0, false], // a list below the band (or in a column not drawn)
    [0, -300, false],
    [1, 47, true], // 40 + the gap: the next card starts at 46
    [1, 46, false],
    [3, 300, true], // 40 + 60 + 100 and three gaps: 218
    [3, 218, false],
    [1000, 500, false], // long lists stop counting once past the band
  ] as const) {
    assert.equal(endsInBand(count, height, to), ends, `${count} cards, band to ${to}`);
  }
});
