import { test } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import type { TaskDto } from "../src/backend/commands";
import { runsOf, type CardRun } from "../src/views/board/card_runs";

function cards(count: number): TaskDto[] {
  return Array.from({ length: count }, (_, index) => ({
    id: randomUUID(),
    projectId: "p",
    priority: "none",
    title: `Task ${index + 1}`,
    position: (index + 1) * 1024,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
  }));
}

// The runs of `after` that are not a run of `before`, card for card.
function redrawn(before: CardRun[], after: CardRun[]): string[] {
  const kept = new Map(before.map((run) => [run.key, run.cards.map((task) => task.id).join()]));
  return after.filter((run) => kept.get(run.key) !== run.cards.map((task) => task.id).join()).map((run) => run.key);
}

test("runs keep the cards in their order, one run for a short list and a few dozen cards a run for a long one", () => {
  const long = cards(1000);
  const runs = runsOf(long);
  assert.deepEqual(runs.flatMap((run) => run.cards), long);
  assert.equal(new Set(runs.map((run) => run.key)).size, runs.length, "each run has a key of its own");
  assert.ok(runs.length > 10 && runs.length < 100, `${runs.length} runs`);
  assert.deepEqual(runsOf([]), []);
});

test("a card that comes or goes anywhere in a long list changes only the run it is in", () => {
  const list = cards(700);
  const before = runsOf(list);
  const [incoming] = cards(1);
  for (const index of [0, 1, 350, 699]) {
    const without = list.filter((_, at) => at !== index);
    const changed = redrawn(before, runsOf(without));
    const lost = before.filter((run) => !runsOf(without).some((other) => other.key === run.key));
    assert.ok(changed.length + lost.length <= 2, `taking card ${index} out redraws ${changed.length + lost.length} runs`);
    const withNew = [...list.slice(0, index), incoming!, ...list.slice(index)];
    const added = redrawn(before, runsOf(withNew));
    assert.ok(added.length <= 2, `putting a card at ${index} redraws ${added.length} runs`);
  }
});
