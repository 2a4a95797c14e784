import { test } from "node:test";
import assert from "node:assert/strict";
import { contentWriteKey, writeKey, type StoredPlace, type WriteKey } from "../src/state/write_keys";
import { WriteQueue, write } from "../src/state/writes";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((yes) => (resolve = yes));
  return { promise, resolve };
}

test("every stored place has a key of its own", () => {
  const places: StoredPlace[] = [
    { kind: "settings" },
    { kind: "data-folder" },
    { kind: "projects" },
    { kind: "project", projectId: "p1" },
    { kind: "project", projectId: "p2" },
    ...(["wiki", "meetings", "topics", "actors", "standups", "deadlines", "attachments"] as const).map(
      (kind) => ({ kind, projectId: "p1" }) as StoredPlace,
    ),
    { kind: "wiki", projectId: "p2" },
    { kind: "tasks" },
    { kind: "statuses" },
    { kind: "task-groups" },
    { kind: "reminders" },
    { kind: "backups" },
  ];
  const keys = places.map(writeKey);
  assert.equal(new Set(keys).size, keys.length, `two places share a key: ${keys.join(" ")}`);
  assert.equal(writeKey({ kind: "wiki", projectId: "p1" }), writeKey({ kind: "wiki", projectId: "p1" }));
});

test("a key is made only by writeKey: tsc refuses a plain string", () => {
  // Never called: the checks are tsc's.
  const refused = () => {
    // @ts-expect-error a hand-written key
    void write("wiki:p1", "Couldn't save", async () => undefined);
    // @ts-expect-error a hand-written key among made ones
    void new WriteQueue().run([writeKey({ kind: "tasks" }), "statuses"], async () => undefined);
  };
  assert.equal(typeof refused, "function");
});

test("a record's content is written under the key of the file that holds the record", () => {
  const cases: [string, StoredPlace][] = [
    ["wiki", { kind: "wiki", projectId: "p1" }],
    ["meeting", { kind: "meetings", projectId: "p1" }],
    ["topic", { kind: "topics", projectId: "p1" }],
    ["standup", { kind: "standups", projectId: "p1" }],
    ["project", { kind: "project", projectId: "p1" }],
    ["task", { kind: "tasks" }],
  ];
  for (const [contextType, place] of cases) {
    assert.equal(contentWriteKey({ contextType, projectId: "p1" }), writeKey(place), contextType);
  }
  assert.equal(
    contentWriteKey({ contextType: "something new", projectId: "p1" }),
    writeKey({ kind: "data-folder" }),
    "a context of no known kind is ordered against everything",
  );
});

test("a write under several keys waits for each and holds each", async () => {
  const queue = new WriteQueue();
  const order: string[] = [];
  const statuses = writeKey({ kind: "statuses" });
  const tasks = writeKey({ kind: "tasks" });
  const groups = writeKey({ kind: "task-groups" });
  const move = deferred();
  const moving = queue.run(tasks, async () => {
    order.push("move start");
    await move.promise;
    order.push("move end");
  });
  const deleting = queue.run([statuses, tasks], async () => order.push("delete status"));
  const renaming = queue.run(statuses, async () => order.push("rename status"));
  const grouping = queue.run(groups, async () => order.push("rename group"));
  await settle();
  assert.deepEqual(
    order,
    ["move start", "rename group"],
    "the deletion waits for the move, the rename for the deletion",
  );
  assert.ok(queue.busy(statuses));
  move.resolve();
  await Promise.all([moving, deleting, renaming, grouping]);
  assert.deepEqual(order, ["move start", "rename group", "move end", "delete status", "rename status"]);
  await settle();
  assert.ok(!queue.busy(statuses) && !queue.busy(tasks), "the keys are free once their writes are done");
});

test("the data folder's key waits for every write under way and holds every later one", async () => {
  const queue = new WriteQueue();
  const order: string[] = [];
  const key = (projectId: string): WriteKey => writeKey({ kind: "wiki", projectId });
  const first = deferred();
  const second = deferred();
  const a = queue.run(key("p1"), async () => {
    await first.promise;
    order.push("p1 saved");
  });
  const b = queue.run(writeKey({ kind: "settings" }), async () => {
    await second.promise;
    order.push("settings saved");
  });
  const restore = queue.run(writeKey({ kind: "data-folder" }), async () => order.push("restore"));
  const later = queue.run(key("p2"), async () => order.push("p2 saved"));
  await settle();
  assert.deepEqual(order, [], "nothing passes the restore, which waits for both");
  first.resolve();
  await settle();
  assert.deepEqual(order, ["p1 saved"]);
  second.resolve();
  await Promise.all([a, b, restore, later]);
  assert.deepEqual(order, ["p1 saved", "settings saved", "restore", "p2 saved"]);
});

test("a refused exclusive write does not hold back the writes after it", async () => {
  const queue = new WriteQueue();
  const refused = queue.run(writeKey({ kind: "data-folder" }), async () => {
    throw new Error("the data folder is locked");
  });
  const next = queue.run(writeKey({ kind: "tasks" }), async () => "stored");
  await assert.rejects(refused, /locked/);
  assert.equal(await next, "stored");
});
