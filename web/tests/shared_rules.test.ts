// The page's side of the case table the backend's tests also read: reading stored times, the
// order of texts and tasks, trimming, moves and renumbering must give the backend's answers.
import { test } from "node:test";
import assert from "node:assert/strict";
import { moveCase, rules } from "./shared_rules";
import type { DeadlineDto, MeetingNoteDto, ReminderDto } from "../src/backend/commands";
import { sortDeadlines } from "../src/state/deadlines";
import { sortMeetings } from "../src/state/meetings";
import { panelOrder } from "../src/state/reminders";
import { planMove, spreadPositions } from "../src/state/tasks/positions";
import { projects, renameProjectTo } from "../src/state/projects";
import { threadName } from "../src/state/threads";
import { FakeBackend } from "./fake_backend";
import { compareTasks, compareText, dayOf, readInstant, trimWhiteSpace } from "../src/state/time_and_order";

test("stored times read as the backend reads them", () => {
  for (const row of rules.instants) {
    const expected = row.invalid ? null : { seconds: row.seconds, nanos: row.nanos };
    assert.deepEqual(readInstant(row.text), expected, row.text);
  }
});

test("a stored time's day is the one written in its own offset", () => {
  for (const row of rules.days) assert.equal(dayOf(row.text), row.day, row.text);
});

test("texts order by code point, as the backend's UTF-8 bytes do", () => {
  for (const expected of rules.textOrder) {
    assert.deepEqual([...expected].reverse().sort(compareText), expected);
    for (const text of expected) assert.equal(compareText(text, text), 0);
  }
});

test("names are trimmed of Unicode white space and nothing else", () => {
  for (const row of rules.trim) assert.equal(trimWhiteSpace(row.text), row.trimmed, JSON.stringify(row.text));
});

test("renamed projects and named threads are trimmed as the backend trims them", async () => {
  new FakeBackend().on("rename_project", () => null);
  projects.value = [{ id: "p", name: "Old" } as (typeof projects.value & object)[number]];
  for (const row of rules.trim.filter((row) => row.trimmed !== "")) {
    assert.ok(await renameProjectTo("p", row.text, false));
    assert.equal(projects.value[0]!.name, row.trimmed, JSON.stringify(row.text));
    assert.deepEqual(threadName(row.text), { ok: true, name: row.trimmed }, JSON.stringify(row.text));
  }
});

test("tasks list in the backend's order", () => {
  for (const row of rules.taskOrder) {
    for (const list of [row.tasks, [...row.tasks].reverse()]) {
      assert.deepEqual(
        [...list].sort(compareTasks).map((task) => task.id),
        row.order,
        row.name,
      );
    }
  }
});

test("deadlines, reminders and meetings list by instant, then id, as the backend lists them", () => {
  for (const row of rules.momentOrder) {
    const ids = (list: readonly { id: string }[]) => list.map((record) => record.id);
    const shuffled = [...row.records].reverse();
    const deadlines = shuffled.map(({ id, at }) => ({ id, projectId: "p", date: at }) as unknown as DeadlineDto);
    assert.deepEqual(ids(sortDeadlines(deadlines)), row.oldestFirst, `${row.name}: deadlines`);
    const reminders = shuffled.map(
      ({ id, at }) => ({ id, projectId: "p", triggerAt: at, dismissed: false }) as unknown as ReminderDto,
    );
    assert.deepEqual(ids(panelOrder(reminders, "", -Infinity).upcoming), row.oldestFirst, `${row.name}: reminders`);
    const meetings = shuffled.map(({ id, at }) => ({ id, projectId: "p", date: at }) as unknown as MeetingNoteDto);
    assert.deepEqual(ids(sortMeetings(meetings)), row.newestFirst, `${row.name}: meetings`);
  }
});

test("moves end where the backend puts the tasks", () => {
  for (const row of rules.moves) {
    const tasks = rules.moveLists[row.tasks]!;
    assert.deepEqual([...tasks].sort(compareTasks), tasks, `${row.name}: the list is in the backend's order`);
    assert.equal(moveCase(tasks, row.move), row, row.name);
    const plan = planMove(tasks, row.move.id, row.move.afterId, row.move.beforeId);
    if (row.outcome !== "moved") {
      assert.deepEqual(plan, { kind: row.outcome }, row.name);
      continue;
    }
    assert.equal(plan.kind, "moved", row.name);
    if (plan.kind !== "moved") continue;
    const positions = Object.fromEntries(tasks.map((task) => [task.id, plan.positions.get(task.id) ?? task.position]));
    assert.deepEqual(positions, row.positions, row.name);
    assert.equal(plan.renumbered, row.renumbered, row.name);
  }
});

test("renumbering spreads the tasks one step apart past the last", () => {
  for (const row of rules.renumber) assert.deepEqual(spreadPositions(row.positions), row.spread, JSON.stringify(row));
});
