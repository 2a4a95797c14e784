import { test } from "node:test";
import assert from "node:assert/strict";
import type { ReminderDto } from "../src/backend/commands";
import { dropAllCaches } from "../src/state/caches";
import {
  allDeadlines,
  loadAllDeadlines,
  onDeadlinesChanged,
  projectDeadlines,
  removeDeadline,
} from "../src/state/deadlines";
import { meetings } from "../src/state/meetings";
import { people } from "../src/state/people";
import { loadProjects, removeProject } from "../src/state/projects";
import { afterProjectRemoved, loadReminders, onRemindersChanged, reminders } from "../src/state/reminders";
import { loadTaskGroups, taskGroups } from "../src/state/tasks/groups";
import { loadTasks, tasks } from "../src/state/tasks/tasks";
import { messages, threads } from "../src/state/threads";
import { topicDetails, topics } from "../src/state/topics";
import { wikiPages } from "../src/state/wiki";
import { refreshIndex, switcherEntries } from "../src/views/switcher/switcher_index";
import { FakeBackend } from "./fake_backend";
import { boardTask, deadlineRecord, topicRecord } from "./records";

const project = (id: string, name: string) => ({ id, name, sections: [], createdAt: "", updatedAt: "" });

function reminder(id: string, projectId: string | undefined, contextType = "wiki"): ReminderDto {
  return {
    id,
    ...(projectId === undefined ? {} : { projectId }),
    contextType,
    contextId: `${contextType}-${id}`,
    message: id,
    triggerAt: "2025-01-01T09:00:00Z",
    dismissed: false,
    createdAt: "",
  };
}

// Two projects, each with a deadline, a group, a task naming both, reminders and people.
function folder() {
  return new FakeBackend()
    .on("list_projects", () => [project("p1", "Launch"), project("p2", "Garden")])
    .on("list_all_deadlines", () => [
      deadlineRecord("d1", "2025-03-01T00:00:00Z", { projectId: "p1", name: "Beta" }),
      deadlineRecord("d2", "2025-04-01T00:00:00Z", { projectId: "p2", name: "Harvest" }),
    ])
    .on("list_deadlines", (args) =>
      args.projectId === "p1" ? [deadlineRecord("d1", "2025-03-01T00:00:00Z", { projectId: "p1", name: "Beta" })] : [],
    )
    .on("list_tasks", () => [
      boardTask("t1", { projectId: "p1", deadlineId: "d1", groupId: "g1" }),
      boardTask("t2", { projectId: "p2", deadlineId: "d2" }),
    ])
    .on("list_all_task_groups", () => [
      { id: "g1", projectId: "p1", name: "Web" },
      { id: "g2", projectId: "p2", name: "Beds" },
    ])
    .on("list_reminders", () => [
      reminder("r1", "p1"),
      reminder("r2", "p1", "task"),
      reminder("r3", "p2"),
      reminder("r4", undefined),
    ])
    .on("list_wiki_pages", () => [])
    .on("list_meetings", () => [])
    .on("list_topics", () => [])
    .on("list_actors", () => [])
    .on("delete_project", () => null)
    .on("delete_deadline", () => null);
}

async function loaded(fake: FakeBackend) {
  dropAllCaches();
  await Promise.all([loadProjects(), loadAllDeadlines(), loadTasks(), loadTaskGroups(), loadReminders()]);
  return fake;
}

test("deleting a project reaches every owner of its records, as the backend's delete carries through", async () => {
  let stored = [
    boardTask("t1", { projectId: "p1", deadlineId: "d1", groupId: "g1" }),
    boardTask("t2", { projectId: "p2", deadlineId: "d2" }),
  ];
  await loaded(
    folder()
      .on("list_tasks", () => stored)
      .on("delete_project", () => {
        stored = stored.map((task) => (task.id === "t1" ? boardTask("t1", { projectId: "" }) : task));
        return null;
      }),
  );
  await refreshIndex();
  people.set("p1", []);
  meetings.set("p1", []);
  topics.set("p1", [topicRecord("o1", "Pricing")]);
  topicDetails.value = new Map([["o1", topics.of("p1")![0]!]]);
  threads.set("o1", [{ id: "h1", topicId: "o1", name: "Tiers", createdAt: "" }]);
  messages.set("h1", []);
  wikiPages.value = new Map([["p1", []]]);
  projectDeadlines.value = new Map([["p1", allDeadlines.value!.filter((deadline) => deadline.projectId === "p1")]]);
  const heard: string[][] = [];
  let remindersHeard = 0;
  const stopDeadlines = onDeadlinesChanged(({ removed }) => heard.push([...removed]));
  const stopReminders = onRemindersChanged(() => remindersHeard++);

  assert.equal(await removeProject("p1"), true);
  stopDeadlines();
  stopReminders();

  assert.deepEqual(heard, [["d1"]], "the deadline owner tells which deadlines went");
  assert.deepEqual(
    allDeadlines.value?.map((deadline) => deadline.id),
    ["d2"],
  );
  assert.equal(projectDeadlines.value.has("p1"), false);
  assert.deepEqual(
    switcherEntries.value.filter((entry) => entry.kind === "deadline").map((entry) => entry.label),
    ["Harvest"],
    "the quick switcher no longer offers the deleted project's deadline",
  );
  assert.deepEqual(
    reminders.value?.map((entry) => `${entry.id}:${entry.projectId ?? "none"}`),
    ["r2:none", "r3:p2", "r4:none"],
    "its reminders go, except those on its tasks, which stay without a project",
  );
  assert.equal(remindersHeard, 1);
  assert.deepEqual(
    taskGroups.value?.map((group) => group.id),
    ["g2"],
  );
  for (const [name, held] of [
    ["people", people.of("p1")],
    ["meeting notes", meetings.of("p1")],
    ["topics", topics.of("p1")],
    ["topics read whole", topicDetails.value.get("o1")],
    ["threads", threads.of("o1")],
    ["messages", messages.of("h1")],
    ["wiki pages", wikiPages.value.get("p1")],
  ] as const) {
    assert.equal(held, undefined, `its ${name} are no longer held`);
  }
  assert.equal(tasks.value?.find((task) => task.id === "t1")?.deadlineId, undefined);
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.deepEqual(
    tasks.value?.map((task) => `${task.id}:${task.projectId || "none"}`),
    ["t1:none", "t2:p2"],
    "its tasks stay, without a project",
  );
});

test("deleting a deadline takes it off the tasks that name it, and nothing else", async () => {
  await loaded(folder());
  const beta = allDeadlines.value!.find((deadline) => deadline.id === "d1")!;
  let heard: readonly string[] = [];
  const stop = onDeadlinesChanged(({ removed }) => (heard = removed));
  assert.equal(await removeDeadline(beta), true);
  stop();
  assert.deepEqual(heard, ["d1"]);
  assert.deepEqual(
    tasks.value?.map((task) => `${task.id}:${task.deadlineId ?? "none"}:${task.groupId ?? "none"}`),
    ["t1:none:g1", "t2:d2:none"],
  );
});

test("after a project's delete, reminders on its tasks stay without one and the rest of it go", () => {
  const cases: [ReminderDto, string | null][] = [
    [reminder("a", "p1"), null],
    [reminder("b", "p1", "task"), "none"],
    [reminder("c", "p2", "task"), "p2"],
    [reminder("d", undefined), "none"],
  ];
  const after = afterProjectRemoved(
    cases.map(([entry]) => entry),
    "p1",
  );
  for (const [entry, projectId] of cases) {
    const found = after.find((kept) => kept.id === entry.id);
    assert.equal(found ? (found.projectId ?? "none") : null, projectId, entry.id);
  }
});
