import { test } from "node:test";
import assert from "node:assert/strict";
import { buildBoard, noFilter, placeOf } from "../src/state/tasks/board";
import {
  focusAfterDelete,
  moveRequest,
  rovingCard,
  summaryText,
  topOfCell,
  typedPlace,
} from "../src/views/board/board_moves";
import { boardTask } from "./records";

const task = boardTask;
const groups = [{ id: "g1", projectId: "p", name: "Backend" }];
const tasks = [task("a"), task("b", { groupId: "g1" }), task("c"), task("d", { startedAt: "2024-01-01T00:00:00Z" })];
const board = buildBoard(tasks, "p", [], groups, noFilter, false);
const rows = buildBoard(tasks, "p", [], groups, noFilter, true);

test("a move names the visible neighbours it lands between, and a move onto its own place is none", () => {
  const from = placeOf(board, "c")!;
  assert.deepEqual(moveRequest(board, "c", from, { row: 0, column: 1, index: 0 }, false), {
    fromColumn: "todo",
    toColumn: "doing",
    toLabel: "Doing",
    afterId: "",
    beforeId: "d",
    groupId: undefined,
  });
  assert.deepEqual(moveRequest(board, "c", from, { row: 0, column: 0, index: 0 }, false), {
    fromColumn: "todo",
    toColumn: "todo",
    toLabel: "To do",
    afterId: "",
    beforeId: "a",
    groupId: undefined,
  });
  assert.equal(moveRequest(board, "c", from, { row: 0, column: 0, index: 2 }, false), null, "where it stands");
  assert.equal(
    moveRequest(board, "c", from, { row: 0, column: 0, index: 9 }, false),
    null,
    "past the end is its place too",
  );
  const b = placeOf(board, "b")!;
  assert.equal(
    moveRequest(board, "b", b, { row: 0, column: 0, index: 2 }, false)?.afterId,
    "c",
    "down one, past itself",
  );
});

test("a move to another row gives the card that row's group, or none for the row without a group", () => {
  const b = placeOf(rows, "b")!; // in Backend's row
  const a = placeOf(rows, "a")!; // in No group's row
  assert.equal(moveRequest(rows, "b", b, { row: a.row, column: 0, index: 0 }, true)?.groupId, "");
  assert.equal(moveRequest(rows, "a", a, { row: b.row, column: 1, index: 0 }, true)?.groupId, "g1");
  assert.equal(moveRequest(rows, "a", a, { row: a.row, column: 1, index: 0 }, true)?.groupId, undefined, "same row");
});

test("after a delete the focus goes to the card below, else the one above, else nowhere", () => {
  assert.equal(focusAfterDelete(board, "a"), "b");
  assert.equal(focusAfterDelete(board, "c"), "b");
  assert.equal(focusAfterDelete(board, "d"), null, "alone in its cell");
  assert.equal(focusAfterDelete(board, "gone"), null);
});

test("a new task goes before the cell's first visible card; the summary counts what is shown", () => {
  const withNew = buildBoard([task("new"), ...tasks], "p", [], groups, noFilter, false);
  assert.equal(topOfCell(withNew, 0, 0, "new"), "a");
  assert.equal(topOfCell(withNew, 0, 2, "new"), "", "an empty cell");
  assert.equal(topOfCell(withNew, 5, 0, "new"), "", "a row that is no longer there");
  assert.equal(summaryText(board, noFilter), "4 tasks");
  assert.equal(summaryText(buildBoard([task("x")], "p", [], [], noFilter, false), noFilter), "1 task");
  const filter = { ...noFilter, text: "a" };
  assert.equal(summaryText(buildBoard(tasks, "p", [], groups, filter, false), filter), "1 of 4 tasks shown");
});

test("the card that takes Tab is the active one while shown, else the first shown", () => {
  assert.equal(rovingCard(board, "c"), "c");
  assert.equal(rovingCard(board, "gone"), "a");
  assert.equal(rovingCard(board, null), "a");
  assert.equal(rovingCard(buildBoard([], "p", [], [], noFilter, false), null), null);
});

test("tasks typed one after another into a cell's field read in the order typed", () => {
  // The cell as it stands once the latest task is made: "b" and "a" were there, "x" typed first.
  const cases: [string, string[], string | null, { afterId: string; beforeId: string }][] = [
    ["the first goes to the top", ["new", "a", "b"], null, { afterId: "", beforeId: "a" }],
    ["the next goes below the one typed before it", ["x", "a", "new", "b"], "x", { afterId: "x", beforeId: "a" }],
    ["below the last card when the one before is last", ["a", "x", "new"], "x", { afterId: "x", beforeId: "" }],
    ["to the top when the one before left the cell", ["a", "new", "b"], "gone", { afterId: "", beforeId: "a" }],
    ["alone in an empty cell", ["new"], null, { afterId: "", beforeId: "" }],
  ];
  for (const [what, order, typedBefore, expected] of cases) {
    const cell = buildBoard(
      order.map((id) => task(id)),
      "p",
      [],
      [],
      noFilter,
      false,
    );
    assert.deepEqual(typedPlace(cell, 0, 0, "new", typedBefore), expected, what);
  }
});
