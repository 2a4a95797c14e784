import { test } from "node:test";
import assert from "node:assert/strict";
import type { DeadlineDto, ReminderDto, TaskDto, TopicDto } from "../src/backend/commands";
import {
  allFilters,
  dueDeadlines,
  dueReminders,
  filtersFrom,
  openTopics,
  overviewLists,
  parseWindow,
  priorityRank,
  unfinishedTasks,
  type Filters,
} from "../src/state/overview/overview";
import { deadlineRecord } from "./records";

process.env.TZ = "America/Bogota";

const deadline = deadlineRecord;

function reminder(id: string, triggerAt: string, extra: Partial<ReminderDto> = {}): ReminderDto {
  return { id, projectId: "p1", message: id, triggerAt, dismissed: false, createdAt: "2025-01-01T00:00:00Z", ...extra };
}

function task(id: string, priority: string, position: number, extra: Partial<TaskDto> = {}): TaskDto {
  return { id, projectId: "p1", priority, title: id, position, createdAt: "", updatedAt: "", ...extra };
}

const onlyP2: Filters = { ...allFilters, projectFilter: "p2" };

test("deadlines show within the deadline window, not done, overdue first, on their own day", () => {
  const list = [
    deadline("five days out", "2025-03-06T00:00:00-05:00"),
    deadline("overdue", "2025-02-20T00:00:00-05:00"),
    deadline("done", "2025-03-02T00:00:00-05:00", { done: true }),
    deadline("today", "2025-03-01T00:00:00-05:00"),
    // Stored in another offset: the day it names counts, not the day it falls on here.
    deadline("east", "2025-03-08T00:00:00+09:00"),
    deadline("other project", "2025-03-02T00:00:00Z", { projectId: "p2" }),
    deadline("undated", "someday"),
  ];
  const shown = (filters: Filters, days: number) =>
    dueDeadlines(list, filters, "2025-03-01", days).map((due) => `${due.deadline.id}:${due.daysLeft}`);
  assert.deepEqual(shown(allFilters, 7), ["overdue:-9", "today:0", "other project:1", "five days out:5", "east:7"]);
  assert.deepEqual(shown(allFilters, 3), ["overdue:-9", "today:0", "other project:1"]);
  assert.deepEqual(shown(onlyP2, 7), ["other project:1"]);
});

test("reminders show within the reminder window by their local day, not dismissed, earliest first", () => {
  const now = new Date(Date.UTC(2025, 2, 1, 15)); // 10:00 on 1 March in Bogota
  const list = [
    reminder("in six days", "2025-03-07T23:30:00-05:00"),
    reminder("past", "2025-02-27T09:00:00-05:00"),
    reminder("dismissed", "2025-03-02T09:00:00-05:00", { dismissed: true }),
    reminder("tomorrow in UTC", "2025-03-02T02:00:00Z"), // still 1 March, 21:00, here
    reminder("in eight days", "2025-03-09T00:30:00-05:00"),
    reminder("nowhere", "2025-03-02T09:00:00-05:00", { projectId: undefined }),
  ];
  const shown = (filters: Filters, days: number) => dueReminders(list, filters, now, days).map((entry) => entry.id);
  assert.deepEqual(shown(allFilters, 7), ["past", "tomorrow in UTC", "nowhere", "in six days"]);
  assert.deepEqual(shown(allFilters, 1), ["past", "tomorrow in UTC", "nowhere"]);
  assert.deepEqual(shown({ ...allFilters, projectFilter: "p1" }, 7), ["past", "tomorrow in UTC", "in six days"]);
});

test("unfinished tasks go by priority, then position; the priority filter narrows them", () => {
  const list = [
    task("low", "low", 1024),
    task("urgent later", "urgent", 4096),
    task("done", "urgent", 10, { doneAt: "2025-01-01T00:00:00Z" }),
    task("odd word", "whenever", 1),
    task("urgent first", "urgent", 2048),
    task("none", "none", 1),
    task("high in p2", "high", 5, { projectId: "p2" }),
  ];
  const ids = (filters: Filters) => unfinishedTasks(list, filters).map((entry) => entry.id);
  assert.deepEqual(ids(allFilters), ["urgent first", "urgent later", "high in p2", "low", "none", "odd word"]);
  assert.deepEqual(ids({ ...allFilters, priorityFilter: "urgent" }), ["urgent first", "urgent later"]);
  assert.deepEqual(ids(onlyP2), ["high in p2"]);
  const topics: TopicDto[] = [
    {
      id: "a",
      projectId: "p1",
      name: "a",
      description: "",
      state: "open",
      resolution: "",
      createdAt: "",
      updatedAt: "",
    },
    {
      id: "b",
      projectId: "p1",
      name: "b",
      description: "",
      state: "closed",
      resolution: "",
      createdAt: "",
      updatedAt: "",
    },
    {
      id: "c",
      projectId: "p2",
      name: "c",
      description: "",
      state: "open",
      resolution: "",
      createdAt: "",
      updatedAt: "",
    },
    // Stored without a state, as the demonstration data does: open, as the Topics view lists it.
    { id: "d", projectId: "p1", name: "d", description: "", state: "", resolution: "", createdAt: "", updatedAt: "" },
  ];
  assert.deepEqual(
    openTopics(topics, allFilters).map((topic) => topic.id),
    ["a", "c", "d"],
  );
  assert.deepEqual(
    openTopics(topics, onlyP2).map((topic) => topic.id),
    ["c"],
  );
});

test("stored filter words outside their sets read as all; windows take 1 to 3650 whole days", () => {
  assert.deepEqual(filtersFrom({ projectFilter: "p1", resourceType: "Tasks", priorityFilter: "" }), {
    projectFilter: "p1",
    resourceType: "all",
    priorityFilter: "all",
  });
  assert.deepEqual(filtersFrom({ projectFilter: "", resourceType: "reminders", priorityFilter: "low" }), {
    projectFilter: "",
    resourceType: "reminders",
    priorityFilter: "low",
  });
  const windows: [string, number | null][] = [
    ["7", 7],
    [" 30 ", 30],
    ["1", 1],
    ["3650", 3650],
    ["0", null],
    ["-3", null],
    ["3651", null],
    ["1.5", null],
    ["", null],
    ["seven", null],
  ];
  for (const [text, days] of windows) {
    const read = parseWindow(text);
    assert.deepEqual("days" in read ? read.days : null, days, JSON.stringify(text));
  }
});

test("unfinished tasks come in the order a stable sort by priority, then position gives, in order or not", () => {
  let seed = 7;
  const next = (below: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  const words = ["urgent", "high", "normal", "low", "none", "whenever"];
  const list = Array.from({ length: 400 }, (_, index) =>
    task(`t${index}`, words[next(words.length)]!, next(50), {
      projectId: next(2) === 0 ? "p1" : "p2",
      ...(next(4) === 0 ? { doneAt: "2025-01-01T00:00:00Z" } : {}),
    }),
  );
  const expected = (tasks: readonly TaskDto[], filters: Filters) =>
    tasks
      .filter(
        (entry) =>
          entry.doneAt === undefined &&
          (filters.projectFilter === "" || entry.projectId === filters.projectFilter) &&
          (filters.priorityFilter === "all" || entry.priority === filters.priorityFilter),
      )
      .sort((a, b) => priorityRank(a.priority) - priorityRank(b.priority) || a.position - b.position)
      .map((entry) => entry.id);
  const inPositionOrder = [...list].sort((a, b) => a.position - b.position);
  for (const tasks of [list, inPositionOrder]) {
    for (const filters of [allFilters, onlyP2, { ...allFilters, priorityFilter: "low" as const }]) {
      assert.deepEqual(
        unfinishedTasks(tasks, filters).map((entry) => entry.id),
        expected(tasks, filters),
      );
    }
  }
});

test("the overview's lists are kept while their records, filter words and day stay, and made anew when one changes", () => {
  const tasks = [task("a", "low", 1), task("b", "urgent", 2), task("c", "high", 3, { projectId: "p2" })];
  const reminders = [reminder("r", "2025-03-10T15:00:00Z")];
  const records = { deadlines: [deadline("d", "2025-03-12")], reminders, topics: [] as TopicDto[], tasks };
  const due = { reminderDays: 7, deadlineDays: 7 };
  const now = new Date("2025-03-10T12:00:00Z");
  const first = overviewLists(records, allFilters, due, now);
  assert.deepEqual(
    first.tasks?.map((entry) => entry.id),
    unfinishedTasks(tasks, allFilters).map((entry) => entry.id),
  );
  // The same things, in new filter and window objects and a later moment of the same day.
  const again = overviewLists(records, { ...allFilters }, { ...due }, new Date("2025-03-10T13:00:00Z"));
  assert.equal(again.tasks, first.tasks);
  assert.equal(again.reminders, first.reminders);
  assert.equal(again.deadlines, first.deadlines);
  const cases: [
    string,
    () => ReturnType<typeof overviewLists>,
    (lists: ReturnType<typeof overviewLists>) => unknown,
  ][] = [
    ["a project chosen", () => overviewLists(records, onlyP2, due, now), (lists) => lists.tasks?.map((e) => e.id)],
    [
      "a priority chosen",
      () => overviewLists(records, { ...allFilters, priorityFilter: "low" }, due, now),
      (lists) => lists.tasks?.map((e) => e.id),
    ],
    [
      "a task changed",
      () => overviewLists({ ...records, tasks: [...tasks, task("e", "urgent", 0)] }, allFilters, due, now),
      (lists) => lists.tasks?.map((e) => e.id),
    ],
    [
      "a shorter window",
      () => overviewLists(records, allFilters, { ...due, deadlineDays: 1 }, now),
      (lists) => lists.deadlines?.map((e) => e.deadline.id),
    ],
    [
      "the next day",
      () => overviewLists(records, allFilters, due, new Date("2025-03-11T12:00:00Z")),
      (lists) => lists.deadlines?.map((e) => e.daysLeft),
    ],
  ];
  const expected: Record<string, unknown> = {
    "a project chosen": ["c"],
    "a priority chosen": ["a"],
    "a task changed": ["e", "b", "c", "a"],
    "a shorter window": [],
    "the next day": [1],
  };
  for (const [name, lists, pick] of cases) assert.deepEqual(pick(lists()), expected[name], name);
  assert.equal(overviewLists({ ...records, tasks: null }, allFilters, due, now).tasks, null);
});
