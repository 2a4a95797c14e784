import { test } from "node:test";
import assert from "node:assert/strict";
import { calendarPlace, type Box } from "../src/ui/DayField";

const window900x600: Box = { top: 8, left: 8, bottom: 592, right: 892 };
const size = { width: 270, height: 290 };
const field = (top: number, left: number, width = 200): Box => ({ top, left, bottom: top + 34, right: left + width });

test("the calendar goes where it is whole inside the window", () => {
  const cases: [string, Box, { top: number; left: number }][] = [
    ["below a field near the top", field(150, 240), { top: 190, left: 240 }],
    ["above a field near the bottom", field(480, 240), { top: 184, left: 240 }],
    ["below when it only just fits there", field(262, 240), { top: 302, left: 240 }],
    ["drawn back from the right edge", field(150, 760, 120), { top: 190, left: 622 }],
    ["never past the left edge", field(150, 0), { top: 190, left: 8 }],
  ];
  for (const [what, box, wanted] of cases) {
    const spot = calendarPlace(box, size, window900x600);
    assert.deepEqual(spot, wanted, what);
    assert.ok(spot.top >= window900x600.top && spot.top + size.height <= window900x600.bottom, `${what}: whole`);
  }
});

test("with room on neither side it keeps inside the window, over the field", () => {
  const low: Box = { top: 8, left: 8, bottom: 408, right: 892 };
  for (const [what, box] of [
    ["the roomier side below", field(120, 100)],
    ["the roomier side above", field(250, 100)],
  ] as const) {
    const spot = calendarPlace(box, size, low);
    assert.ok(spot.top >= low.top && spot.top + size.height <= low.bottom, `${what}: ${spot.top}`);
  }
  const tiny: Box = { top: 8, left: 8, bottom: 200, right: 892 };
  assert.equal(calendarPlace(field(100, 100), size, tiny).top, 8, "a window shorter than it shows its top");
});
