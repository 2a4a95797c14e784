import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend, rejected } from "./fake_backend";
import {
  checkGate,
  finishCutShortRestore,
  gate,
  restoreSafetyArchive,
  safetyArchiveOf,
  upgrade,
  type GateState,
} from "../src/state/upgrade";
import { write } from "../src/state/writes";
import "../src/state/tasks/tasks";
import { writeKey } from "../src/state/write_keys";

const reads = [
  "unfinished_restore",
  "needs_migration",
  "get_info",
  "list_projects",
  "list_tasks",
  "list_reminders",
  "list_statuses",
  "list_all_task_groups",
];

function folder(version: number, projects: unknown[] = []) {
  return new FakeBackend()
    .on("unfinished_restore", () => null)
    .on("needs_migration", () => version < 13)
    .on("get_info", () => ({ config: { dataVersion: version } }))
    .on("list_projects", () => projects)
    .on("list_tasks", () => [])
    .on("list_reminders", () => [])
    .on("list_statuses", () => [])
    .on("list_all_task_groups", () => []);
}

test("a current folder opens at once and nothing but reads is sent", async () => {
  const backend = folder(13);
  await checkGate();
  assert.deepEqual(gate.value, { kind: "open" });
  assert.deepEqual(backend.names(), ["unfinished_restore", "needs_migration"]);
});

test("an older folder shows the upgrade screen and runs nothing until asked", async () => {
  const backend = folder(5, [{ id: "p" }]);
  await checkGate();
  assert.deepEqual(gate.value, { kind: "older", version: 5 });
  assert.ok(
    backend.names().every((name) => reads.includes(name)),
    backend.names().join(),
  );

  backend.on("run_migration", (_, emit) => {
    emit({ name: "migration:start" });
    emit({ name: "migration:backed-up", payload: "/data/_backup/backup-1.zip" });
    emit({ name: "migration:progress", payload: { stepIndex: 1, stepCount: 1, version: 13, description: "step" } });
    emit({ name: "migration:done", payload: 13 });
    return null;
  });
  await upgrade();
  const state = gate.value;
  assert.equal(state.kind, "finished");
  assert.ok(state.kind === "finished" && state.outcome === "done");
  assert.deepEqual(state.kind === "finished" && state.events.map((event) => event.name), [
    "migration:start",
    "migration:backed-up",
    "migration:progress",
    "migration:done",
  ]);
});

test("a failed run keeps the workspace closed and shows the backend's text", async () => {
  const text = "migration failed (x) and rollback failed (y) — backup preserved at /b.zip";
  const backend = folder(12, [{ id: "p" }]).on("run_migration", (_, emit) => {
    emit({ name: "migration:start" });
    emit({ name: "migration:error", payload: text });
    rejected(text);
  });
  await checkGate();
  await upgrade();
  const state = gate.value;
  assert.ok(state.kind === "finished" && state.outcome === "error");
  assert.deepEqual(state.kind === "finished" && state.events.at(-1), { name: "migration:error", payload: text });
  assert.equal(backend.names().filter((name) => name === "run_migration").length, 1);
});

test("a version no Tessel writes is refused by the backend's run, which changes nothing", async () => {
  const refusal =
    "Tessel can't tell which version this data is from: dataVersion in settings.json is -1, which no version of Tessel writes. Nothing was changed.";
  folder(-1).on("run_migration", (_, emit) => {
    emit({ name: "migration:start" });
    emit({ name: "migration:refused", payload: refusal });
    return null;
  });
  await checkGate();
  const state = gate.value;
  assert.ok(state.kind === "finished" && state.outcome === "refused");
  assert.deepEqual(state.kind === "finished" && state.events.at(-1), { name: "migration:refused", payload: refusal });
});

test("an empty folder opens at once and is stamped just before the first write", async () => {
  const backend = folder(0).on("run_migration", (_, emit) => {
    emit({ name: "migration:start" });
    emit({ name: "migration:done", payload: 13 });
    return null;
  });
  await checkGate();
  assert.deepEqual(gate.value, { kind: "open" });
  assert.ok(!backend.names().includes("run_migration"), "opening the page runs nothing");
  backend.on("create_project", () => ({ id: "new" }));
  await write(writeKey({ kind: "projects" }), "Couldn't create the project", () =>
    window.tessel.invoke("create_project", { name: "A" }),
  );
  await write(writeKey({ kind: "projects" }), "Couldn't create the project", () =>
    window.tessel.invoke("create_project", { name: "B" }),
  );
  const writes = backend.names().filter((name) => !reads.includes(name));
  assert.deepEqual(writes, ["run_migration", "create_project", "create_project"]);
});

test("a failed run names its safety archive, whether it was saved by this run or an earlier one", () => {
  assert.equal(
    safetyArchiveOf([
      { name: "migration:start" },
      { name: "migration:backed-up", payload: "/b/before-migration-1.zip" },
      {
        name: "migration:rolled-back",
        payload: "migration failed: x — data restored from backup at /b/before-migration-1.zip",
      },
    ]),
    "/b/before-migration-1.zip",
  );
  assert.equal(
    safetyArchiveOf([
      { name: "migration:start" },
      {
        name: "migration:error",
        payload:
          "an earlier migration was cut short and the data folder cannot be put back (y) — backup preserved at /b/cut.zip",
      },
    ]),
    "/b/cut.zip",
  );
  assert.equal(
    safetyArchiveOf([{ name: "migration:start" }, { name: "migration:error", payload: "no archive" }]),
    null,
  );
});

test("a run that failed can be run again, and succeeds once its cause is mended", async () => {
  let mended = false;
  const backend = folder(10, [{ id: "p" }]).on("run_migration", (_, emit) => {
    emit({ name: "migration:start" });
    emit({ name: "migration:backed-up", payload: "/b/before-migration-1.zip" });
    if (!mended) {
      emit({
        name: "migration:rolled-back",
        payload: "migration failed: bad file — data restored from backup at /b/before-migration-1.zip",
      });
      return null;
    }
    emit({ name: "migration:done", payload: 13 });
    return null;
  });
  const outcome = (): string | null => {
    const state: GateState = gate.value;
    return state.kind === "finished" ? state.outcome : null;
  };
  await checkGate();
  await upgrade();
  assert.equal(outcome(), "rolled-back");
  mended = true;
  await upgrade();
  assert.equal(outcome(), "done");
  assert.equal(backend.names().filter((name) => name === "run_migration").length, 2);
});

test("the safety archive a failed run names can be restored from the upgrade screen", async () => {
  let version = 12;
  const backend = folder(12, [{ id: "p" }])
    .on("restore_backup", (args) => {
      assert.deepEqual(args, { filename: "cut.zip" });
      version = 13;
      return null;
    })
    .on("needs_migration", () => version < 13);
  await checkGate();
  assert.ok(await restoreSafetyArchive("/b/cut.zip"));
  assert.deepEqual(gate.value, { kind: "open" });
  const restore = backend.names().indexOf("restore_backup");
  assert.deepEqual(backend.names().slice(restore + 1, restore + 3), ["unfinished_restore", "needs_migration"]);
});

test("a restore cut short keeps the workspace closed until it is finished", async () => {
  let unfinished: unknown = {
    problem: "/d/.tessel-restore/new/tasks: Input/output error (os error 5)",
    journalReadable: true,
  };
  const backend = folder(13)
    .on("unfinished_restore", () => unfinished)
    .on("finish_restore", () => {
      unfinished = null;
      return null;
    });
  await checkGate();
  assert.deepEqual(gate.value, {
    kind: "cut-short",
    problem: "/d/.tessel-restore/new/tasks: Input/output error (os error 5)",
    journalReadable: true,
    busy: false,
  });
  assert.deepEqual(backend.names(), ["unfinished_restore"], "nothing reads the folder meanwhile");
  await finishCutShortRestore();
  assert.deepEqual(gate.value, { kind: "open" });
});
