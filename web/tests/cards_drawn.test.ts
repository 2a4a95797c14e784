import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { buildBoard, noFilter } from "../src/state/tasks/board";
import { blockerTitles } from "../src/views/board/card_blockers";
import {
  cardsDrawnFirst,
  cardsDrawnPerFrame,
  columnsDrawnPerFrame,
  columnsInView,
  longestCell,
  nextColumns,
  nextDrawn,
} from "../src/views/board/cards_drawn";

function task(id: string, more: Partial<TaskDto> = {}): TaskDto {
  return {
    id,
    projectId: "p",
    priority: "none",
    title: `Task ${id}`,
    position: 0,
    createdAt: "",
    updatedAt: "",
    ...more,
  };
}

test("a large board is drawn a screenful first, then more each frame, then all at once from then on", () => {
  const many = Array.from({ length: 250 }, (_, index) => task(`t${index}`, { position: index }));
  const longest = longestCell(buildBoard(many, "p", [], [], noFilter, false));
  assert.equal(longest, 250);
  const steps = [cardsDrawnFirst];
  while (steps.at(-1) !== Infinity) steps.push(nextDrawn(steps.at(-1)!, longest));
  assert.deepEqual(steps, [cardsDrawnFirst, 130, 230, 330, Infinity]);
  assert.equal(cardsDrawnFirst + 3 * cardsDrawnPerFrame, 330);
  assert.equal(nextDrawn(cardsDrawnFirst, 0), Infinity, "an empty board is complete at once");
  assert.equal(longestCell(buildBoard([], "p", [], [], noFilter, false)), 0);
});

test("a card's blockers are the open tasks it waits for, kept as the same array while unchanged", () => {
  const done = { doneAt: "2024-01-02T00:00:00Z", startedAt: "2024-01-01T00:00:00Z" };
  const list = [task("a", { dependsOn: ["b", "c", "gone"] }), task("b"), task("c", done), task("d")];
  const byId = new Map(list.map((entry) => [entry.id, entry]));
  let asked = 0;
  const first = blockerTitles(list, () => (asked++, byId), new Map());
  assert.deepEqual([...first], [["a", ["Task b"]]]);
  const again = blockerTitles(list, () => byId, first);
  assert.equal(again.get("a"), first.get("a"), "the same array, so the card is not drawn again");
  const renamed = new Map(byId).set("b", task("b", { title: "Renamed" }));
  assert.deepEqual(blockerTitles(list, () => renamed, first).get("a"), ["Renamed"]);
  blockerTitles([task("x"), task("y")], () => (asked++, byId), new Map());
  assert.equal(asked, 1, "the tasks by id are only asked for when a card has blockers");
});

test("a wide board fills the columns that can be in view first, then a few more each frame", () => {
  // Counted with the narrowest column (184 px) and the gap (12 px): never fewer than can be seen.
  for (const [width, columns] of [
    [0, 1],
    [184, 1],
    [185, 2],
    [380, 2],
    [381, 3],
    [1280, 7],
  ] as const) {
    assert.equal(columnsInView(width), columns, `${width} px`);
  }
  const steps = [3];
  while (steps.at(-1) !== Infinity) steps.push(nextColumns(steps.at(-1)!, 8));
  assert.deepEqual(steps, [3, 3 + columnsDrawnPerFrame, 3 + 2 * columnsDrawnPerFrame, 9, Infinity]);
  assert.equal(nextColumns(7, 4), Infinity, "more columns in view than the board has");
});

test("a card's blockers are named from every project's tasks, and only those it waits for", () => {
  const other = task("o", { projectId: "q", title: "Elsewhere" });
  const all = [task("a", { dependsOn: ["o", "b", "gone"] }), task("b"), other, task("c", { projectId: "q" })];
  const mine = all.filter((entry) => entry.projectId === "p");
  const byId = new Map(all.map((entry) => [entry.id, entry]));
  assert.deepEqual([...blockerTitles(mine, () => byId, new Map())], [["a", ["Elsewhere", "Task b"]]]);
});
