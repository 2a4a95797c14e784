import { test } from "node:test";
import assert from "node:assert/strict";
import { planMove, positionBetween, positionStep } from "../src/state/tasks/positions";
import { compareTasks } from "../src/state/time_and_order";

const at = (id: string, position: number, createdAt = "2024-01-01T00:00:00Z") => ({ id, position, createdAt });

test("a move lands where the backend puts it", () => {
  const list = [at("a", 1024), at("b", 2048), at("c", 3072), at("m", 4096)];
  const cases: [string, string, string, number][] = [
    ["between two neighbours", "a", "b", 1536],
    ["after the last", "c", "", 3072 + positionStep],
    ["before the first", "", "a", 1024 - positionStep],
    ["only the task below named", "", "b", 1536],
    ["neighbours in the wrong order: after the one above", "b", "a", 2560],
    ["neighbours apart: halfway between the two named", "a", "c", 2048],
  ];
  for (const [what, afterId, beforeId, expected] of cases) {
    assert.deepEqual(positionBetween(list, "m", afterId, beforeId), { kind: "position", position: expected }, what);
  }
  assert.deepEqual(positionBetween(list, "m", "gone", ""), { kind: "missing" }, "a neighbour that does not exist");
});

test("neighbours too close spread every task out first, 1024 apart past the highest position", () => {
  const list = [at("a", 1.0), at("b", 1.0000005), at("m", 5)];
  assert.deepEqual(positionBetween(list, "m", "a", "b"), { kind: "no-room" });
  const plan = planMove(list, "m", "a", "b");
  assert.equal(plan.kind, "moved");
  if (plan.kind !== "moved") return;
  assert.ok(plan.renumbered);
  assert.deepEqual(Object.fromEntries(plan.positions), { a: 5 + 1024, b: 5 + 2048, m: 5 + 1536 });
});

test("moves the backend takes as no change", () => {
  const list = [at("a", 1), at("m", 2)];
  for (const [afterId, beforeId] of [
    ["", ""],
    ["m", ""],
    ["", "m"],
  ] as const) {
    assert.deepEqual(planMove(list, "m", afterId, beforeId), { kind: "unchanged" });
  }
});

test("tasks are ordered by position, then creation time across offsets and fractions, then id by code point", () => {
  const list = [
    at("z", 2, "2024-01-01T12:00:00+02:00"),
    at("y", 2, "2024-01-01T11:00:00.5Z"),
    at("x", 2, "2024-01-01T11:00:00.25Z"),
    at("\u{1F600}", 1),
    at("\uFFFF", 1),
    at("b", 0.5),
  ];
  assert.deepEqual(
    list.sort(compareTasks).map((task) => task.id),
    ["b", "\uFFFF", "\u{1F600}", "z", "x", "y"],
  );
});
