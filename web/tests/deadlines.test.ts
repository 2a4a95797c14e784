import { test } from "node:test";
import assert from "node:assert/strict";
import type { DeadlineDto, ProjectDto } from "../src/backend/commands";
import {
  addDeadline,
  deadlineUsage,
  editDeadline,
  loadProjectDeadlines,
  projectDeadlines,
  removeDeadline,
  sortDeadlines,
} from "../src/state/deadlines";
import { errors } from "../src/state/notices";
import { projects } from "../src/state/projects";
import { dropAllCaches } from "../src/state/caches";
import "../src/state/tasks/tasks";
import { FakeBackend, rejected } from "./fake_backend";
import { deadlineRecord } from "./records";

process.env.TZ = "America/Bogota";

const deadline = deadlineRecord;

function project(id: string, deadlineId?: string): ProjectDto {
  return { id, name: id, sections: ["deadlines"], createdAt: "", updatedAt: "", ...(deadlineId ? { deadlineId } : {}) };
}

test("a new or moved deadline is sent as local midnight; a day left alone keeps its stored time", async () => {
  const stored = deadline("d1", "2025-03-01T00:00:00Z", { description: "old" });
  const backend = new FakeBackend()
    .on("list_deadlines", () => [stored])
    .on("create_deadline", (args) => deadline("d2", String(args.dateIso), { name: String(args.name) }))
    .on("update_deadline", (args) => deadline(String(args.id), String(args.dateIso), { name: String(args.name) }));
  await loadProjectDeadlines("p1");

  await addDeadline("p1", { name: "Beta", day: "2025-03-01", description: "" });
  await editDeadline(stored, { name: "Renamed", day: "2025-03-01", description: "new" });
  await editDeadline(stored, { name: "Moved", day: "2025-03-05", description: "new" });
  assert.deepEqual(
    backend.calls.filter((call) => call.name !== "list_deadlines").map((call) => call.args),
    [
      { projectId: "p1", name: "Beta", dateIso: "2025-03-01T00:00:00-05:00", description: "" },
      { id: "d1", name: "Renamed", dateIso: "2025-03-01T00:00:00Z", description: "new" },
      { id: "d1", name: "Moved", dateIso: "2025-03-05T00:00:00-05:00", description: "new" },
    ],
  );
  assert.deepEqual(
    projectDeadlines.value.get("p1")!.map((entry) => `${entry.id} ${entry.date}`),
    ["d2 2025-03-01T00:00:00-05:00", "d1 2025-03-05T00:00:00-05:00"],
    "the list keeps the backend's order as records change",
  );
});

test("deleting a deadline lists its mentions and tasks first; afterwards its project shows none", async () => {
  dropAllCaches();
  projects.value = [project("p1", "d1"), project("p2", "other")];
  const backend = new FakeBackend()
    .on("delete_deadline", () => null)
    .on("find_deadline_references", () => [{ resourceType: "wiki", resourceId: "w1", resourceTitle: "Plan" }])
    .on("list_tasks", () => [
      {
        id: "t1",
        projectId: "p1",
        deadlineId: "d1",
        priority: "none",
        title: "Ship",
        position: 1,
        createdAt: "",
        updatedAt: "",
      },
      { id: "t2", projectId: "p1", priority: "none", title: "Other", position: 2, createdAt: "", updatedAt: "" },
    ]);
  const main = deadline("d1", "2025-03-01T00:00:00-05:00");
  const usage = await deadlineUsage(main);
  assert.deepEqual(
    usage.references?.map((reference) => reference.resourceTitle),
    ["Plan"],
  );
  assert.deepEqual(
    usage.tasks?.map((task) => task.id),
    ["t1"],
  );
  assert.equal(usage.mainOfProject, true);

  assert.equal(await removeDeadline(main), true);
  assert.equal(await removeDeadline(deadline("d9", "2025-03-01T00:00:00-05:00", { projectId: "p2" })), true);
  assert.deepEqual(backend.names().slice(2), ["delete_deadline", "delete_deadline"], "the backend clears the project");
  assert.equal(projects.value![0]!.deadlineId, undefined, "the project shows no deadline");
  assert.equal(projects.value![1]!.deadlineId, "other", "another project keeps its own");
});

test("a refused delete changes nothing and says why; a failed search is shown, not hidden", async () => {
  projects.value = [project("p1", "d1")];
  const before = errors.value.length;
  const backend = new FakeBackend()
    .on("delete_deadline", () => rejected("not found"))
    .on("find_deadline_references", () => rejected("the nodes of wiki w1 hold a null entry"))
    .on("list_tasks", () => []);
  const main = deadline("d1", "2025-03-01T00:00:00-05:00");
  const usage = await deadlineUsage(main);
  assert.equal(usage.references, null);
  assert.equal(usage.referencesProblem, "the nodes of wiki w1 hold a null entry");
  assert.equal(await removeDeadline(main), false);
  assert.deepEqual(
    backend.names(),
    ["find_deadline_references", "delete_deadline"],
    "the tasks the page holds are not listed again",
  );
  assert.equal(projects.value![0]!.deadlineId, "d1");
  assert.deepEqual(
    errors.value.slice(before).map((notice) => `${notice.action}: ${notice.text}`),
    ["Couldn't delete the deadline: not found"],
  );
});

test("deadlines order by the instant of their date, then by id, whatever the offsets", () => {
  const list = [
    deadline("b", "2025-03-01T02:00:00+02:00"),
    deadline("c", "2025-02-28T23:00:00-01:00"),
    deadline("a", "2025-03-01T00:00:00Z"),
    deadline("z", "2025-01-01T00:00:00Z"),
  ];
  assert.deepEqual(
    sortDeadlines(list).map((entry) => entry.id),
    ["z", "a", "b", "c"],
  );
});
