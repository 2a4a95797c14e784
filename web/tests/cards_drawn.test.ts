import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { buildBoard, noFilter } from "../src/state/tasks/board";
import { blockerTitles } from "../src/views/board/card_blockers";
import {
  CellsWaiting,
  cardsDrawnFirst,
  columnsInView,
  firstCards,
  longestCell,
  mostCardsPerStep,
  nextDrawn,
  nextStep,
  stepBudget,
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

test("each step draws as many more cards as the last step's time says fit in the budget", () => {
  for (const [added, took, drewCards, next] of [
    [cardsDrawnFirst, stepBudget, true, cardsDrawnFirst], // on budget: the same again
    [4, stepBudget * 4, true, 1], // four times over: a quarter, and never less than one card
    [3, stepBudget * 100, true, 1],
    [4, stepBudget / 2, true, 8], // under budget: more
    [20, 1, true, mostCardsPerStep], // cheap cards, but never more than the most a step adds
    [4, stepBudget * 10, false, 4], // a step that drew no card tells nothing of their cost
    [4, 0, true, 4],
  ] as const) {
    assert.equal(nextStep(added, took, drewCards), next, `${added} cards in ${took} ms`);
  }
  const many = Array.from({ length: 250 }, (_, index) => task(`t${index}`, { position: index }));
  const longest = longestCell(buildBoard(many, "p", [], [], noFilter, false));
  assert.equal(longest, 250);
  assert.equal(nextDrawn(240, 30, longest), 250, "never past the longest cell");
  assert.equal(nextDrawn(10, 30, longest), 40);
  assert.equal(longestCell(buildBoard([], "p", [], [], noFilter, false)), 0);
});

test("the board hears when a cell starts waiting for cards, and knows while any does", () => {
  const waiting = new CellsWaiting();
  let heard = 0;
  waiting.started = () => heard++;
  waiting.set("0:0", false);
  assert.equal(waiting.any, false);
  waiting.set("0:0", true);
  waiting.set("0:0", true);
  waiting.set("0:1", true);
  assert.equal(heard, 2, "told once for each cell that starts waiting");
  waiting.set("0:0", false);
  assert.equal(waiting.any, true, "another cell still waits");
  waiting.set("0:1", false);
  assert.equal(waiting.any, false);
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

test("the columns that can be in view are filled first", () => {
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
});

test("a card's blockers are named from every project's tasks, and only those it waits for", () => {
  const other = task("o", { projectId: "q", title: "Elsewhere" });
  const all = [task("a", { dependsOn: ["o", "b", "gone"] }), task("b"), other, task("c", { projectId: "q" })];
  const mine = all.filter((entry) => entry.projectId === "p");
  const byId = new Map(all.map((entry) => [entry.id, entry]));
  assert.deepEqual([...blockerTitles(mine, () => byId, new Map())], [["a", ["Elsewhere", "Task b"]]]);
});

test("while the list arrives the board's first frame draws no cards, its frame alone", () => {
  assert.equal(firstCards(false), 0);
  assert.equal(firstCards(true), cardsDrawnFirst, "a list held whole draws its first cards at once");
});
