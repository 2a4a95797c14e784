import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { FakeBackend, rejected } from "./fake_backend";
import { clearErrorList, errors } from "../src/state/notices";
import { dropAllCaches } from "../src/state/caches";
import { loadTasks, tasks } from "../src/state/tasks/tasks";
import { loadStatuses, statuses } from "../src/state/tasks/statuses";
import { loadTaskGroups, taskGroups } from "../src/state/tasks/groups";
import { readBoardListsAhead, readBoardListsNow } from "../src/state/tasks/read_ahead";

const task: TaskDto = {
  id: "t1",
  projectId: "p",
  priority: "none",
  title: "Plan",
  position: 1024,
  createdAt: "2024-01-01T00:00:00Z",
  updatedAt: "2024-01-01T00:00:00Z",
};

// A backend whose task listing fails while `failing.now` is set, and waits for `gate` when given.
function backend(failing: { now: boolean }, gate?: Promise<void>) {
  return new FakeBackend()
    .on("list_tasks", async () => {
      await gate;
      if (failing.now) rejected("the tasks folder cannot be read");
      return [task];
    })
    .on("list_statuses", () => [])
    .on("list_all_task_groups", () => []);
}

function fresh() {
  dropAllCaches();
  clearErrorList();
}

test("a listing read ahead tells no one of its failure, and the board's own listing tries again", async () => {
  fresh();
  const failing = { now: true };
  const fake = backend(failing);
  await loadTasks(true);
  assert.equal(tasks.value, null);
  assert.deepEqual(errors.value, []);
  failing.now = false;
  await loadTasks();
  assert.deepEqual(tasks.value, [task]);
  assert.deepEqual(fake.names(), ["list_tasks", "list_tasks"]);
});

test("a view waiting on a listing read ahead hears of its failure", async () => {
  fresh();
  let open = () => {};
  const gate = new Promise<void>((resolve) => (open = resolve));
  const fake = backend({ now: true }, gate);
  const ahead = loadTasks(true);
  const needed = loadTasks();
  assert.equal(ahead, needed, "the view waits for the listing under way");
  open();
  await needed;
  assert.deepEqual(
    errors.value.map((notice) => notice.action),
    ["Couldn't list the tasks"],
  );
  assert.deepEqual(fake.names(), ["list_tasks"]);
});

test("the board's lists are read ahead once, after a frame", async () => {
  fresh();
  const frames: (() => void)[] = [];
  const globals = globalThis as { requestAnimationFrame?: (callback: () => void) => number };
  const before = globals.requestAnimationFrame;
  globals.requestAnimationFrame = (callback) => frames.push(callback);
  try {
    const fake = backend({ now: false });
    readBoardListsAhead();
    readBoardListsAhead();
    assert.deepEqual(fake.names(), [], "nothing is asked before the frame");
    assert.equal(frames.length, 1);
    frames[0]!();
    await new Promise((resolve) => setTimeout(resolve, 5));
    assert.deepEqual(fake.names().sort(), ["list_all_task_groups", "list_statuses", "list_tasks"]);
    assert.deepEqual(tasks.value, [task]);
    assert.deepEqual(statuses.value, []);
    assert.deepEqual(taskGroups.value, []);
  } finally {
    globals.requestAnimationFrame = before;
  }
});

test("a board the page starts at has its lists asked at once, with no frame waited for", async () => {
  fresh();
  const fake = backend({ now: false });
  readBoardListsNow();
  assert.deepEqual(fake.names().sort(), ["list_all_task_groups", "list_statuses", "list_tasks"]);
  await loadTasks();
  assert.deepEqual(tasks.value, [task]);
});

test("the statuses and groups asked quietly at the start tell no one of a failure; a later asking does", async () => {
  const lists = [
    { name: "list_statuses", load: loadStatuses, held: () => statuses.value, text: "Couldn't list the statuses" },
    {
      name: "list_all_task_groups",
      load: loadTaskGroups,
      held: () => taskGroups.value,
      text: "Couldn't list the task groups",
    },
  ];
  for (const list of lists) {
    fresh();
    let failing = true;
    let gate!: () => void;
    const opened = new Promise<void>((resolve) => (gate = resolve));
    new FakeBackend().on(list.name, async () => {
      await opened;
      if (failing) rejected("the data folder cannot be read");
      return [];
    });
    gate();
    await list.load(true);
    assert.equal(errors.value.length, 0, `${list.name}: asked quietly, told no one`);
    const quiet = list.load(true);
    const needed = list.load(); // a caller that needs the list, while the quiet one is on its way
    await quiet;
    await needed;
    assert.equal(list.held(), null);
    assert.deepEqual(
      errors.value.map((error) => error.action),
      [list.text],
      `${list.name}: told once, by the caller that needed it`,
    );
    fresh();
    failing = false;
    await list.load(true);
    assert.deepEqual(list.held(), []);
    assert.deepEqual(errors.value, []);
  }
});
