import { test } from "node:test";
import assert from "node:assert/strict";
import { writeKey } from "../src/state/write_keys";
import { WriteQueue, setBeforeFirstWrite, write, saveState } from "../src/state/writes";
import { errors, clearErrorList, closeError } from "../src/state/notices";

const project1 = writeKey({ kind: "project", projectId: "1" });
const project2 = writeKey({ kind: "project", projectId: "2" });
const tasks = writeKey({ kind: "tasks" });
const wiki = writeKey({ kind: "wiki", projectId: "1" });
const settings = writeKey({ kind: "settings" });

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

test("writes to one record reach the backend in the order they were asked for", async () => {
  const queue = new WriteQueue();
  const order: string[] = [];
  const first = deferred();
  const a = queue.run(project1, async () => {
    order.push("rename A start");
    await first.promise;
    order.push("rename A end");
  });
  const b = queue.run(project1, async () => {
    order.push("rename B");
  });
  const other = queue.run(project2, async () => {
    order.push("other record");
  });
  await settle();
  assert.deepEqual(order, ["rename A start", "other record"], "a second record does not wait");
  assert.ok(queue.busy(project1));
  first.resolve();
  await Promise.all([a, b, other]);
  assert.deepEqual(order, ["rename A start", "other record", "rename A end", "rename B"]);
  await settle();
  assert.ok(!queue.busy(project1), "the key is free once its writes are done");
});

test("a refused write does not hold back the next write to the record", async () => {
  const queue = new WriteQueue();
  const refused = queue.run(tasks, async () => {
    throw new Error("title cannot be empty");
  });
  const next = queue.run(tasks, async () => "saved");
  await assert.rejects(refused, /title cannot be empty/);
  assert.equal(await next, "saved");
});

test("a failed write is reported with what was being done and the backend's text", async () => {
  clearErrorList();
  const outcome = await write(project1, "Couldn't rename the project", async () => {
    throw new Error("project name cannot be empty");
  });
  assert.deepEqual(outcome, { ok: false });
  const [notice] = errors.value;
  assert.equal(notice?.action, "Couldn't rename the project");
  assert.equal(notice?.text, "project name cannot be empty");
  assert.equal(saveState.value, "failed");
  const saved = await write(project1, "Couldn't rename the project", async () => 7);
  assert.deepEqual(saved, { ok: true, value: 7 });
  assert.equal(saveState.value, "saved");
});

test("a failure no longer shows once its notice is closed", async () => {
  await write(project1, "Couldn't restore the backup", async () => {
    throw new Error("not a zip archive");
  });
  assert.equal(saveState.value, "failed");
  const notice = errors.value.at(-1);
  if (notice) closeError(notice.id);
  assert.equal(saveState.value, "idle");
});

test("the work set to run before the first write runs once, before any write", async () => {
  const order: string[] = [];
  setBeforeFirstWrite(async () => {
    order.push("stamp");
  });
  await Promise.all([
    write(wiki, "a", async () => order.push("write a")),
    write(settings, "b", async () => order.push("write b")),
  ]);
  await write(wiki, "a", async () => order.push("write a again"));
  assert.deepEqual(order, ["stamp", "write a", "write b", "write a again"]);
  setBeforeFirstWrite(null);
});
