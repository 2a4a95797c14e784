import { test } from "node:test";
import assert from "node:assert/strict";
import { dropAllCaches } from "../src/state/caches";
import { deadlineUsage } from "../src/state/deadlines";
import { projectTaskCount, taskTitle, tasksOfDeadline } from "../src/state/held_tasks";
import { countProjectContents } from "../src/state/project_contents";
import { projects } from "../src/state/projects";
import { changeTask, loadTasks } from "../src/state/tasks/tasks";
import { FakeBackend } from "./fake_backend";
import { boardTask, deadlineRecord } from "./records";

function folder() {
  const listed = [
    boardTask("t1", { projectId: "p1", deadlineId: "d1", title: "Ship" }),
    boardTask("t2", { projectId: "p1", title: "Test" }),
    boardTask("t3", { projectId: "p2", deadlineId: "d1", title: "Other" }),
  ];
  const fake = new FakeBackend()
    .on("list_tasks", () => listed.map((task) => ({ ...task })))
    .on("find_deadline_references", () => [])
    .on("update_task_title", () => null);
  for (const name of [
    "list_wiki_pages",
    "list_meetings",
    "list_topics",
    "list_actors",
    "list_deadlines",
    "list_standups",
    "list_attachments",
    "list_task_groups",
    "list_reminders",
  ]) {
    fake.on(name, () => []);
  }
  return fake;
}

const listings = (fake: FakeBackend) => fake.names().filter((name) => name === "list_tasks").length;

test("a deadline's tasks, a task's title and a project's count come from the tasks the page holds", async () => {
  dropAllCaches();
  projects.value = [{ id: "p1", name: "Launch", sections: [], createdAt: "", updatedAt: "" }];
  const fake = folder();
  await loadTasks();
  assert.equal(listings(fake), 1);

  const usage = await deadlineUsage(deadlineRecord("d1", "2025-03-01T00:00:00Z", { projectId: "p1" }));
  assert.deepEqual(
    usage.tasks?.map((task) => task.id),
    ["t1", "t3"],
  );
  assert.equal(await taskTitle("t2"), "Test");
  assert.equal(await taskTitle("gone"), undefined);
  const contents = await countProjectContents("p1");
  assert.equal(contents.keptTasks, 2);
  assert.equal(await projectTaskCount("p3"), 0);
  assert.equal(listings(fake), 1, "no question lists the tasks again");

  // A change the page made shows in the answers at once.
  await changeTask("t2", "Couldn't rename the task", [{ kind: "title", title: "Tested" }]);
  assert.equal(await taskTitle("t2"), "Tested");
  assert.equal(listings(fake), 1);
});

test("questions asked before the tasks are held share the owner's one listing", async () => {
  dropAllCaches();
  const fake = folder();
  const [ofDeadline, count, title] = await Promise.all([
    tasksOfDeadline("d1"),
    projectTaskCount("p2"),
    taskTitle("t1"),
    loadTasks(),
  ]);
  assert.deepEqual(
    ofDeadline.map((task) => task.id),
    ["t1", "t3"],
  );
  assert.equal(count, 1);
  assert.equal(title, "Ship");
  assert.equal(listings(fake), 1);
});

test("a listing that fails fails each question, and a later question lists again", async () => {
  dropAllCaches();
  let failing = true;
  const fake = folder().on("list_tasks", () => {
    if (failing) throw new Error("the tasks folder cannot be read");
    return [boardTask("t9", { projectId: "p1" })];
  });
  const usage = await deadlineUsage(deadlineRecord("d1", "2025-03-01T00:00:00Z", { projectId: "p1" }));
  assert.equal(usage.tasks, null, "the dialog says the tasks could not be read");
  assert.equal((await countProjectContents("p1")).keptTasks, null);
  failing = false;
  assert.equal(await projectTaskCount("p1"), 1);
  assert.ok(listings(fake) >= 2);
});
