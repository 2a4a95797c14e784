import { test } from "node:test";
import assert from "node:assert/strict";
import { buildBoard, noFilter, placeOf } from "../src/state/tasks/board";
import { cardKeyAction, nearestInRow, type KeyPress } from "../src/views/board/board_keys";
import { boardTask } from "./records";

const task = boardTask;
const started = { startedAt: "2024-01-01T00:00:00Z" };
const groups = [
  { id: "g1", projectId: "p", name: "Backend" },
  { id: "g2", projectId: "p", name: "Front" },
];
// To do: a, b, c; Doing: d; Review: empty; Done: empty. By group: a and d in Backend, b and c in
// Front; nothing in "No group".
const tasks = [
  task("a", { groupId: "g1" }),
  task("b", { groupId: "g2" }),
  task("c", { groupId: "g2" }),
  task("d", { ...started, groupId: "g1" }),
];
const flat = buildBoard(tasks, "p", [{ id: "s1", name: "Review" }], groups, noFilter, false);
const rows = buildBoard(tasks, "p", [{ id: "s1", name: "Review" }], groups, noFilter, true);

function press(chord: string): KeyPress {
  const parts = chord.split("+");
  const key = parts.pop()!;
  return {
    key,
    altKey: parts.includes("Alt"),
    ctrlKey: parts.includes("Ctrl"),
    metaKey: false,
    shiftKey: parts.includes("Shift"),
  };
}

test("a key on a card: where the focus goes, where the card moves, or what opens", () => {
  const cases: [string, string, ReturnType<typeof cardKeyAction>][] = [
    ["b", "ArrowUp", { kind: "focus", id: "a" }],
    ["b", "ArrowDown", { kind: "focus", id: "c" }],
    ["c", "ArrowDown", { kind: "stay" }],
    ["a", "ArrowUp", { kind: "stay" }],
    ["c", "ArrowRight", { kind: "focus", id: "d" }], // the nearest index in the next column with cards
    ["d", "ArrowRight", { kind: "stay" }], // Review and Done are empty
    ["d", "ArrowLeft", { kind: "focus", id: "a" }],
    ["a", "ArrowLeft", { kind: "stay" }],
    ["c", "Alt+ArrowRight", { kind: "move", to: { row: 0, column: 1, index: 1 } }], // below the last of Doing
    ["a", "Alt+ArrowLeft", { kind: "stay" }],
    ["d", "Alt+ArrowRight", { kind: "move", to: { row: 0, column: 2, index: 0 } }],
    ["b", "Alt+ArrowUp", { kind: "move", to: { row: 0, column: 0, index: 0 } }],
    ["c", "Alt+ArrowDown", { kind: "stay" }],
    ["b", "Enter", { kind: "open" }],
    ["b", "n", { kind: "add", row: 0, column: 0 }],
    ["d", "N", { kind: "add", row: 0, column: 1 }],
    ["b", "Delete", { kind: "delete" }],
    ["b", "Shift+n", null],
    ["b", "Ctrl+ArrowDown", null],
    ["b", "Ctrl+Alt+ArrowRight", null],
    ["b", "Ctrl+z", null],
    ["b", "x", null],
  ];
  for (const [id, chord, expected] of cases) {
    assert.deepEqual(cardKeyAction(press(chord), flat, placeOf(flat, id)!, false), expected, `${chord} on ${id}`);
  }
});

test("with rows by group the arrows go on into the nearest card of the row above or below", () => {
  // Rows: Backend (a | d), Front (b, c | -), No group (empty).
  assert.deepEqual(cardKeyAction(press("ArrowDown"), rows, placeOf(rows, "a")!, true), { kind: "focus", id: "b" });
  assert.deepEqual(cardKeyAction(press("ArrowUp"), rows, placeOf(rows, "b")!, true), { kind: "focus", id: "a" });
  assert.deepEqual(cardKeyAction(press("ArrowDown"), rows, placeOf(rows, "c")!, true), { kind: "stay" });
  assert.deepEqual(
    cardKeyAction(press("ArrowDown"), rows, placeOf(rows, "d")!, true),
    { kind: "stay" },
    "Front's Doing is empty",
  );
  assert.equal(nearestInRow(rows, { row: 0, column: 0, index: 0 }, 1), "b", "the first of the row below");
  assert.equal(nearestInRow(rows, { row: 2, column: 0, index: 0 }, -1), "c", "the last of the row above, past none");
  assert.equal(nearestInRow(rows, { row: 0, column: 0, index: 0 }, -1), null);
  assert.deepEqual(cardKeyAction(press("n"), rows, placeOf(rows, "c")!, true), { kind: "add", row: 1, column: 0 });
});
