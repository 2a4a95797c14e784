import { test } from "node:test";
import assert from "node:assert/strict";
import type { ProjectDto, TopicDto } from "../src/backend/commands";
import { dropAllCaches } from "../src/state/caches";
import { allDeadlines } from "../src/state/deadlines";
import { clearErrorList, errors } from "../src/state/notices";
import {
  allFilters,
  filters,
  heldOverviewLists,
  overviewTopics,
  prepareLists,
  readOverviewAhead,
  windows,
} from "../src/state/overview/overview";
import { reminders } from "../src/state/reminders";
import { tasks } from "../src/state/tasks/tasks";
import { projects } from "../src/state/projects";
import { FakeBackend, rejected } from "./fake_backend";
import { deadlineRecord, storedTask } from "./records";

const project: ProjectDto = { id: "p1", name: "Launch", sections: ["topics"], createdAt: "", updatedAt: "" };
const topic: TopicDto = {
  id: "t1",
  projectId: "p1",
  name: "Venue",
  description: "",
  state: "",
  resolution: "",
  createdAt: "",
  updatedAt: "",
};

// Waits until `fake` has had `count` calls (or for a second at most, for the assertions to tell).
async function callsMade(fake: FakeBackend, count: number): Promise<void> {
  const until = Date.now() + 1000;
  do await new Promise((resolve) => setTimeout(resolve, 1));
  while (fake.names().length < count && Date.now() < until);
}

// Reads the overview ahead with the frames it waits for run at once, until `count` calls are
// made; answers the calls it made.
async function readAhead(fake: FakeBackend, count: number): Promise<string[]> {
  const globals = globalThis as { requestAnimationFrame?: (callback: () => void) => number };
  const before = globals.requestAnimationFrame;
  globals.requestAnimationFrame = (callback) => {
    callback();
    return 0;
  };
  try {
    readOverviewAhead();
    await callsMade(fake, count);
  } finally {
    globals.requestAnimationFrame = before;
  }
  return fake.names().sort();
}

function fresh() {
  dropAllCaches();
  clearErrorList();
  projects.value = [project];
}

test("the overview's first opening finds its filters, windows, deadlines and topics read ahead", async () => {
  fresh();
  const fake = new FakeBackend()
    .on("get_overview_filters", () => ({ projectFilter: "p1", resourceType: "topics", priorityFilter: "all" }))
    .on("get_due_windows", () => ({ reminderDays: 3, deadlineDays: 14 }))
    .on("list_all_deadlines", () => [deadlineRecord("d1", "2031-01-01T00:00:00Z")])
    .on("list_topics", () => [topic])
    .on("list_tasks", () => []);
  assert.deepEqual(await readAhead(fake, 5), [
    "get_due_windows",
    "get_overview_filters",
    "list_all_deadlines",
    "list_tasks",
    "list_topics",
  ]);
  assert.deepEqual(filters.value, { projectFilter: "p1", resourceType: "topics", priorityFilter: "all" });
  assert.deepEqual(windows.value, { reminderDays: 3, deadlineDays: 14 });
  assert.deepEqual(
    allDeadlines.value?.map((deadline) => deadline.id),
    ["d1"],
  );
  assert.deepEqual(overviewTopics.value, [topic]);
});

test("what fails to be read ahead is told by no one and left for the overview's own reading", async () => {
  fresh();
  const fail = () => rejected("the settings cannot be read");
  const fake = new FakeBackend()
    .on("get_overview_filters", fail)
    .on("get_due_windows", fail)
    .on("list_all_deadlines", fail)
    .on("list_topics", fail)
    .on("list_tasks", fail);
  await readAhead(fake, 5);
  assert.deepEqual(errors.value, []);
  assert.equal(filters.value, null);
  assert.equal(windows.value, null);
  assert.equal(allDeadlines.value, null);
  assert.equal(overviewTopics.value, null);
});

test("the topics and deadlines are read ahead only once the task list the first view waits for has come", async () => {
  fresh();
  let listTasks: (tasks: unknown[]) => void = () => undefined;
  const fake = new FakeBackend()
    .on("get_overview_filters", () => ({ projectFilter: "all", resourceType: "all", priorityFilter: "all" }))
    .on("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }))
    .on("list_all_deadlines", () => [])
    .on("list_topics", () => [topic])
    .on("list_tasks", () => new Promise((resolve) => (listTasks = resolve)));
  assert.deepEqual(await readAhead(fake, 3), ["get_due_windows", "get_overview_filters", "list_tasks"]);
  listTasks([]);
  await callsMade(fake, 5);
  assert.deepEqual(fake.names().slice(3).sort(), ["list_all_deadlines", "list_topics"]);
  assert.deepEqual(overviewTopics.value, [topic]);
});

test("the overview's lists are sorted ahead one a turn, and its first drawing finds each sorted", () => {
  fresh();
  // Each held list counts the times it is gone through.
  const walks: string[] = [];
  const counted = <T>(name: string, list: T[]): T[] => {
    const walked = [...list];
    for (const method of ["filter", "flatMap"] as const) {
      const own = walked[method].bind(walked) as (...args: unknown[]) => unknown;
      Object.defineProperty(walked, method, {
        value: (...args: unknown[]) => {
          walks.push(name);
          return own(...args);
        },
      });
    }
    const iterate = walked[Symbol.iterator].bind(walked);
    Object.defineProperty(walked, Symbol.iterator, {
      value: () => {
        walks.push(name);
        return iterate();
      },
    });
    return walked;
  };
  filters.value = allFilters;
  windows.value = { reminderDays: 7, deadlineDays: 7 };
  allDeadlines.value = counted("deadlines", [deadlineRecord("d1", "2000-01-01T00:00:00Z")]);
  reminders.value = counted("reminders", []);
  tasks.value = counted("tasks", [storedTask("k1", 1), storedTask("k2", 0)]);
  const turns: (() => void)[] = [];
  prepareLists((work) => turns.push(work));
  const eachTurn = [walks.splice(0)];
  while (turns.length > 0) {
    turns.shift()!();
    eachTurn.push(walks.splice(0));
  }
  assert.deepEqual(eachTurn, [["deadlines"], ["reminders"], [], ["tasks"]]);
  const shown = heldOverviewLists(allFilters, { reminderDays: 7, deadlineDays: 7 }, new Date());
  assert.deepEqual(walks, [], "the first drawing sorts nothing again");
  assert.deepEqual(
    shown.tasks?.map((task) => task.id),
    ["k2", "k1"],
  );
  assert.deepEqual(
    shown.deadlines?.map((due) => due.deadline.id),
    ["d1"],
  );
  tasks.value = null;
});
