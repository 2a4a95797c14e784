import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { FakeBackend, rejected } from "./fake_backend";
import { clearErrorList, errors } from "../src/state/notices";
import { planMove } from "../src/state/tasks/positions";
import { compareTasks } from "../src/state/time_and_order";
import { moveCase } from "./shared_rules";
import { loadTasks, predictEdits, tasks } from "../src/state/tasks/tasks";
import { moveCard } from "../src/state/tasks/actions";
import { undoLatest } from "../src/state/undo";
import { removeStatus, statuses } from "../src/state/tasks/statuses";
import { dropAllCaches } from "../src/state/caches";
import { changeField } from "../src/state/tasks/actions";
import { storedTask as stored } from "./records";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// A backend holding tasks and answering the status commands. It moves tasks as the shared case
// table says the real backend does, and fails on a move the table does not hold; given "planned",
// it moves them by the page's own arithmetic instead, which the table vouches for. Moves take a
// turn of the event loop, and the most moves seen in flight at once are counted.
function backendWith(list: TaskDto[], moving: "table" | "planned" = "table") {
  const held = new Map(list.map((task) => [task.id, { ...task }]));
  const ordered = () => [...held.values()].sort(compareTasks);
  const moves = { inFlight: 0, most: 0 };
  const backend = new FakeBackend()
    .on("list_tasks", () => ordered().map((task) => ({ ...task })))
    .on("move_task", async (args) => {
      moves.most = Math.max(moves.most, ++moves.inFlight);
      await settle();
      moves.inFlight--;
      const move = { id: String(args.id), afterId: String(args.afterId), beforeId: String(args.beforeId) };
      if (moving === "planned") {
        const plan = planMove(ordered(), move.id, move.afterId, move.beforeId);
        if (plan.kind === "missing") rejected("not found");
        if (plan.kind === "moved") for (const [id, position] of plan.positions) held.get(id)!.position = position;
        return null;
      }
      const row = moveCase(ordered(), move);
      if (!row) throw new Error(`case not in the table: ${JSON.stringify({ tasks: ordered(), move })}`);
      if (row.outcome === "missing") rejected("not found");
      if (row.outcome === "no-room") rejected("move: no room between the neighbours even after renumbering");
      for (const [id, position] of Object.entries(row.positions ?? {})) held.get(id)!.position = position;
      return null;
    })
    .on("set_task_builtin_status", (args) => {
      const task = held.get(String(args.id))!;
      delete task.statusId;
      if (args.status === "todo") delete task.startedAt, delete task.doneAt;
      if (args.status === "doing") (task.startedAt ??= "2024-02-01T00:00:00Z"), delete task.doneAt;
      return null;
    })
    .on("set_task_status", (args) => {
      held.get(String(args.id))!.statusId = String(args.statusId);
      return null;
    })
    .on("set_task_done_at", () => rejected("end date cannot be before the start date"));
  return { backend, held, ordered, moves };
}

async function start(list: TaskDto[], moving: "table" | "planned" = "table") {
  dropAllCaches();
  clearErrorList();
  const made = backendWith(list, moving);
  await loadTasks();
  return made;
}

const ids = () => (tasks.value ?? []).map((task) => task.id);

test("a dragged card shows in its column and place at once, and the backend agrees", async () => {
  const { backend, ordered } = await start([stored("a", 1024), stored("b", 2048), stored("c", 3072)]);
  const moving = moveCard("c", "todo", "doing", "Doing", "a", "b");
  assert.deepEqual(ids(), ["a", "c", "b"], "shown before the backend answers");
  assert.ok(tasks.value!.find((task) => task.id === "c")!.startedAt, "with a start time");
  assert.equal(await moving, true);
  assert.deepEqual(backend.names().slice(1), ["set_task_builtin_status", "move_task"]);
  assert.deepEqual(backend.calls[2]!.args, { id: "c", afterId: "a", beforeId: "b" });
  assert.deepEqual(
    ordered().map((task) => task.id),
    ids(),
  );

  assert.ok(undoLatest());
  await settle();
  await settle();
  assert.deepEqual(ids(), ["a", "b", "c"]);
  assert.equal(tasks.value!.find((task) => task.id === "c")!.startedAt, undefined);
  assert.deepEqual(
    ordered().map((task) => [task.id, task.startedAt]),
    ids().map((id) => [id, undefined]),
  );
});

test("a predicted move puts the task where sorting every task by the new positions would", () => {
  const lists: [string, TaskDto[]][] = [
    ["apart", ["a", "b", "c", "d", "e"].map((id, index) => stored(id, (index + 1) * 1024))],
    [
      "ties on position, told apart by creation time and then id",
      [
        stored("a", 1024),
        stored("c", 2048, { createdAt: "2023-06-01T00:00:00Z" }),
        stored("b", 2048),
        stored("d", 2048),
        stored("e", 4096),
      ],
    ],
    [
      "too close for a halfway point: spread out first",
      [stored("a", 1.0), stored("b", 1.0000005), stored("c", 5), stored("d", 6)],
    ],
  ];
  for (const [what, list] of lists) {
    for (const moving of list) {
      const others = list.filter((task) => task !== moving);
      for (let at = 0; at <= others.length; at++) {
        const afterId = others[at - 1]?.id ?? "";
        const beforeId = others[at]?.id ?? "";
        const plan = planMove(list, moving.id, afterId, beforeId);
        if (plan.kind !== "moved") continue;
        const expected = list
          .map((task) => ({ ...task, position: plan.positions.get(task.id) ?? task.position }))
          .sort(compareTasks);
        const predicted = predictEdits(list, moving.id, [{ kind: "move", afterId, beforeId }], "");
        assert.deepEqual(predicted?.list, expected, `${what}: ${moving.id} between "${afterId}" and "${beforeId}"`);
        assert.equal(predicted?.renumbered, plan.renumbered);
      }
    }
  }
});

test("twenty quick moves reach the backend one after the other and leave both in one order", async () => {
  const { ordered, moves: counted } = await start(
    ["a", "b", "c", "d", "e"].map((id, index) => stored(id, (index + 1) * 1024)),
    "planned",
  );
  const moves: Promise<boolean>[] = [];
  for (let round = 0; round < 20; round++) {
    const order = ids();
    const id = order[round % order.length]!;
    const others = order.filter((other) => other !== id);
    const to = (round * 3) % (others.length + 1);
    moves.push(moveCard(id, "todo", "todo", "To do", others[to - 1] ?? "", others[to] ?? ""));
  }
  const shown = ids();
  await Promise.all(moves);
  await settle();
  assert.equal(counted.most, 1, "one move at a time");
  assert.deepEqual(
    ordered().map((task) => task.id),
    shown,
  );
  assert.deepEqual(ids(), shown);
});

test("a refused change puts the task back and quotes the backend", async () => {
  await start([stored("a", 1024, { startedAt: "2024-05-02T10:00:00+02:00" })]);
  const before = tasks.value;
  const ok = await changeField("a", {
    edits: [{ kind: "done", at: "2024-05-01T10:00:00+02:00" }],
    undo: [],
    action: "Couldn't set the done time",
    done: "",
  });
  assert.equal(ok, false);
  assert.deepEqual(
    errors.value.map((notice) => `${notice.action}: ${notice.text}`),
    ["Couldn't set the done time: end date cannot be before the start date"],
  );
  assert.deepEqual(tasks.value, before);
});

test("deleting a status puts its cards back in their built-in columns, and Undo files them again", async () => {
  const { backend } = await start([
    stored("a", 1024, { statusId: "s1", startedAt: "2024-01-01T00:00:00Z" }),
    stored("b", 2048),
  ]);
  statuses.value = [{ id: "s1", name: "Review" }];
  backend.on("delete_status", () => null).on("create_status", (args) => ({ id: "s2", name: args.name }));
  assert.ok(await removeStatus("s1"));
  assert.equal(tasks.value!.find((task) => task.id === "a")!.statusId, undefined);
  assert.ok(undoLatest());
  for (let turn = 0; turn < 5; turn++) await settle();
  assert.deepEqual(statuses.value, [{ id: "s2", name: "Review" }]);
  assert.equal(tasks.value!.find((task) => task.id === "a")!.statusId, "s2");
  assert.deepEqual(backend.calls.at(-1), { name: "set_task_status", args: { id: "a", statusId: "s2" } });
});
