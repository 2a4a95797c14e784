import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import {
  buildBoard,
  columnOf,
  keepUnchangedCells,
  noFilter,
  openBlockers,
  visibleNeighbours,
} from "../src/state/tasks/board";

let made = 0;
function task(title: string, more: Partial<TaskDto> = {}): TaskDto {
  made++;
  return {
    id: title,
    projectId: "p",
    priority: "none",
    title,
    position: made * 1024,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
    ...more,
  };
}

const statuses = [{ id: "s1", name: "Review" }];
const groups = [
  { id: "g1", projectId: "p", name: "Backend" },
  { id: "g2", projectId: "other", name: "Elsewhere" },
];

test("a task's column: its custom status, else Done, Doing or To do by its times", () => {
  const ids = new Set(["s1"]);
  const cases: [Partial<TaskDto>, string][] = [
    [{}, "todo"],
    [{ startedAt: "2024-01-01T00:00:00Z" }, "doing"],
    [{ startedAt: "2024-01-01T00:00:00Z", doneAt: "2024-01-02T00:00:00Z" }, "done"],
    [{ doneAt: "2024-01-02T00:00:00Z", statusId: "s1" }, "status:s1"],
    [{ startedAt: "2024-01-01T00:00:00Z", statusId: "deleted" }, "doing"],
  ];
  for (const [fields, column] of cases) assert.equal(columnOf(task("t", fields), ids), column, JSON.stringify(fields));
});

test("the board keeps the global order in each cell, filters, and puts tasks in rows by group", () => {
  const list = [
    task("a"),
    task("b", { startedAt: "2024-01-01T00:00:00Z", groupId: "g1", priority: "high" }),
    task("c", { groupId: "g1", priority: "high" }),
    task("d", { projectId: "other" }),
    task("e", { statusId: "s1", deadlineId: "d1" }),
    task("f", { groupId: "gone" }),
  ];
  const board = buildBoard(list, "p", statuses, groups, noFilter, false);
  assert.deepEqual(
    board.columns.map((column) => column.label),
    ["To do", "Doing", "Review", "Done"],
  );
  assert.deepEqual(
    board.cells[0]!.map((cell) => cell.map((t) => t.id)),
    [["a", "c", "f"], ["b"], ["e"], []],
  );
  assert.equal(board.total, 5);

  const filters: [Partial<typeof noFilter>, string[]][] = [
    [{ priority: "high" }, ["c", "b"]],
    [{ groupId: "none" }, ["a", "e"]],
    [{ groupId: "g1" }, ["c", "b"]],
    [{ deadlineId: "d1" }, ["e"]],
    [{ deadlineId: "none", text: " A " }, ["a"]],
  ];
  for (const [filter, shown] of filters) {
    const filtered = buildBoard(list, "p", statuses, groups, { ...noFilter, ...filter }, false);
    assert.deepEqual(
      filtered.cells[0]!.flat().map((t) => t.id),
      shown,
      JSON.stringify(filter),
    );
  }

  const rows = buildBoard(list, "p", statuses, groups, noFilter, true);
  assert.deepEqual(
    rows.rows.map((row) => row.label),
    ["Backend", "No group"],
  );
  assert.deepEqual(
    rows.cells.map((row) => row.map((cell) => cell.map((t) => t.id))),
    [
      [["c"], ["b"], [], []],
      [["a", "f"], [], ["e"], []],
    ],
  );
});

test("a dropped card's neighbours are the visible cards around its place, without itself", () => {
  const cell = [task("a"), task("b"), task("c")];
  const cases: [string, number, string, string][] = [
    ["x", 0, "", "a"],
    ["x", 3, "c", ""],
    ["x", 1, "a", "b"],
    ["a", 1, "b", "c"],
    ["c", 0, "", "a"],
    ["b", 9, "c", ""],
  ];
  for (const [moving, index, afterId, beforeId] of cases) {
    assert.deepEqual(visibleNeighbours(cell, moving, index), { afterId, beforeId }, `${moving} at ${index}`);
  }
});

test("only blockers that exist and are not done still block", () => {
  const done = task("done", { doneAt: "2024-01-01T00:00:00Z" });
  const open = task("open");
  const blocked = task("blocked", { dependsOn: ["done", "open", "open", "gone"] });
  const byId = new Map([done, open, blocked].map((t) => [t.id, t]));
  assert.deepEqual(
    openBlockers(blocked, byId).map((t) => t.id),
    ["open"],
  );
});

test("a board built again keeps the arrays of the cells whose tasks are the same", () => {
  const started = { startedAt: "2024-01-01T00:00:00Z" };
  const a = task("a");
  const b = task("b", started);
  const part = [a, b];
  const first = buildBoard(part, "p", statuses, groups, noFilter, false);
  // More of the list arrived: To do grew, Doing did not.
  const more = [a, b, task("c")];
  const second = keepUnchangedCells(first, buildBoard(more, "p", statuses, groups, noFilter, false));
  assert.notEqual(second.cells[0]![0], first.cells[0]![0], "To do holds another task");
  assert.deepEqual(
    second.cells[0]![0]!.map((one) => one.id),
    ["a", "c"],
  );
  assert.equal(second.cells[0]![1], first.cells[0]![1], "Doing is the same array");
  // A task changed in place is not the same task, however its cell's length stays.
  const renamed = [a, { ...b, title: "B" }, more[2]!];
  const third = keepUnchangedCells(second, buildBoard(renamed, "p", statuses, groups, noFilter, false));
  assert.notEqual(third.cells[0]![1], second.cells[0]![1]);
  assert.equal(third.cells[0]![0], second.cells[0]![0]);
  // Rows by group are other cells altogether: nothing is kept across the change.
  const byGroup = keepUnchangedCells(third, buildBoard(renamed, "p", statuses, groups, noFilter, true));
  assert.equal(byGroup.rows.length, 2);
  assert.ok(byGroup.cells.flat().every((cell) => !third.cells.flat().includes(cell)));
});
