import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import { topicRecord } from "./records";
import { dropAllCaches } from "../src/state/caches";
import { records } from "../src/state/mentions/mentions";
import { loadOverviewRecords, overviewTasks, overviewTopics } from "../src/state/overview/overview";
import { addPerson, people } from "../src/state/people";
import { projects } from "../src/state/projects";
import { refreshIndex, switcherEntries } from "../src/views/switcher/switcher_index";

const project = (id: string, name: string) => ({ id, name, sections: [], createdAt: "", updatedAt: "" });

function backend() {
  return new FakeBackend()
    .on("list_projects", () => [project("p1", "Launch")])
    .on("list_wiki_pages", () => [])
    .on("list_meetings", () => [])
    .on("list_topics", () => [topicRecord("o1", "Pricing")])
    .on("list_actors", () => [
      { id: "a1", projectId: "p1", name: "Ada", lastName: "Byron", attributes: {}, createdAt: "", updatedAt: "" },
    ])
    .on("list_all_deadlines", () => [])
    .on("list_tasks", () => [
      { id: "t1", projectId: "p1", priority: "high", title: "Call", position: 1, createdAt: "", updatedAt: "" },
    ])
    .on("create_actor", (args) => ({
      id: "a2",
      projectId: args.projectId,
      name: args.name,
      lastName: args.lastName,
      attributes: {},
      createdAt: "",
      updatedAt: "",
    }));
}

const count = (fake: FakeBackend, name: string) => fake.names().filter((called) => called === name).length;

test("the switcher, the mention menus and the overview read one list per kind, each from its owner", async () => {
  dropAllCaches();
  projects.value = null;
  const fake = backend();
  await refreshIndex();
  // The mention menu and the overview find what the switcher's reading left with the owners.
  assert.deepEqual(
    (await records.actors("p1")).map((actor) => actor.id),
    ["a1"],
  );
  assert.deepEqual(
    (await records.tasks()).map((task) => task.id),
    ["t1"],
  );
  // A mention's task is found by id in the same list.
  assert.equal((await records.task("t1"))?.id, "t1");
  assert.equal(await records.task("t2"), undefined);
  await loadOverviewRecords(projects.value ?? []);
  assert.deepEqual(
    overviewTasks.value?.map((task) => task.id),
    ["t1"],
  );
  assert.deepEqual(
    overviewTopics.value?.map((topic) => topic.id),
    ["o1"],
  );
  for (const name of ["list_actors", "list_tasks", "list_topics", "list_all_deadlines"]) {
    assert.equal(count(fake, name), 1, name);
  }
  // A change made through the owner shows everywhere at once, without asking the backend again.
  await addPerson("p1", "Grace", "Hopper");
  assert.deepEqual(
    people.of("p1")?.map((actor) => actor.id),
    ["a1", "a2"],
  );
  assert.ok(switcherEntries.value.some((entry) => entry.key === "person:a2" && entry.label === "Grace Hopper"));
  assert.deepEqual(
    (await records.actors("p1")).map((actor) => actor.id),
    ["a1", "a2"],
  );
  assert.equal(count(fake, "list_actors"), 1);
});

test("a later opening of the switcher reads the small lists anew, never the tasks or the deadlines", async () => {
  dropAllCaches();
  projects.value = null;
  const fake = backend();
  await refreshIndex();
  await refreshIndex();
  assert.deepEqual(
    ["list_actors", "list_topics", "list_tasks", "list_all_deadlines"].map((name) => count(fake, name)),
    [2, 2, 1, 1],
  );
  assert.deepEqual(
    switcherEntries.value.filter((entry) => entry.kind !== "action").map((entry) => entry.key),
    ["project:p1", "topic:o1", "person:a1", "task:t1"],
  );
});
