import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { FakeBackend } from "./fake_backend";
import { clearErrorList, errors } from "../src/state/notices";
import { dropAllCaches } from "../src/state/caches";
import { compareTasks } from "../src/state/time_and_order";
import { planMove } from "../src/state/tasks/positions";
import { changeField, moveCard } from "../src/state/tasks/actions";
import {
  arrivedSince,
  createTaskIn,
  deleteTaskNamed,
  loadTasks,
  shownTasks,
  shownTasksNamed,
  tasks,
  tasksById,
  tasksComplete,
} from "../src/state/tasks/tasks";
import { partToDraw } from "../src/views/board/board_data";
import { storedTask as stored } from "./records";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const copies = (list: readonly TaskDto[]) => list.map((task) => JSON.parse(JSON.stringify(task)) as TaskDto);

// A backend whose task list is written when its first piece is due and handed over in pieces of `pieceSize`
// tasks, one piece each time the test calls `next()`, and whole after the last, as the bridge does
// for a long answer (`samePieces`: the whole made of the very elements handed in pieces, as the
// bridge's reader gives it). It takes the edits the tests make and keeps its own tasks.
function streamingBackend(list: TaskDto[], pieceSize: number, samePieces = false) {
  const held = new Map(list.map((task) => [task.id, { ...task }]));
  const ordered = () => [...held.values()].sort(compareTasks);
  let made = 0;
  const backend = new FakeBackend()
    .on("update_task_title", (args) => {
      held.get(String(args.id))!.title = String(args.title);
      return held.get(String(args.id));
    })
    .on("create_task", (args) => {
      const task = stored(`new${++made}`, 99 * 1024, { projectId: String(args.projectId), title: String(args.title) });
      held.set(task.id, task);
      return { ...task };
    })
    .on("delete_task", (args) => {
      held.delete(String(args.id));
      return null;
    })
    .on("move_task", (args) => {
      const plan = planMove(ordered(), String(args.id), String(args.afterId), String(args.beforeId));
      if (plan.kind === "moved") for (const [id, position] of plan.positions) held.get(id)!.position = position;
      return null;
    })
    .on("list_tasks", () => copies(ordered()));
  const whole = (globalThis as unknown as { window: { tessel: { invoke: Function } } }).window.tessel;
  const plain = whole.invoke;
  const pending: (() => boolean)[] = [];
  whole.invoke = (name: string, args: Record<string, unknown>, onPiece?: (items: readonly unknown[]) => void) => {
    if (name !== "list_tasks" || !onPiece) return plain(name, args);
    backend.calls.push({ name, args });
    let answer: TaskDto[] | null = null;
    const handed: TaskDto[] = [];
    return new Promise((resolve) => {
      let at = 0;
      pending.push(() => {
        answer ??= copies(ordered());
        if (at < answer.length) {
          const piece = copies(answer.slice(at, at + pieceSize));
          handed.push(...piece);
          onPiece(piece);
          at += pieceSize;
          return true;
        }
        resolve(samePieces ? handed : answer);
        return false;
      });
    });
  };
  // Hands over the next piece (or the whole answer after the last); gives whether one came.
  const next = async (): Promise<boolean> => {
    const more = pending[0]?.() ?? false;
    if (!more) pending.shift();
    await settle();
    await settle();
    return more;
  };
  const rest = async () => {
    while (await next());
  };
  return { backend, held, ordered, next, rest };
}

async function start(list: TaskDto[], pieceSize: number, samePieces = false) {
  dropAllCaches();
  clearErrorList();
  const made = streamingBackend(list, pieceSize, samePieces);
  const loading = loadTasks();
  return { ...made, loading };
}

const shownIds = () => (shownTasks.value ?? []).map((task) => task.id);
const heldIds = () => (tasks.value ?? []).map((task) => task.id);

const many = Array.from({ length: 10 }, (_, index) =>
  stored(`t${index}`, (index + 1) * 1024, {
    projectId: index % 3 === 0 ? "q" : "p",
    ...(index === 2 ? { doneAt: "2024-01-02T00:00:00+00:00", dependsOn: ["t9"] } : {}),
  }),
);

test("a list arriving in pieces is shown from its start and ends as the same tasks as whole", async () => {
  for (const pieceSize of [1, 3, 4, 10, 50]) {
    const { next, rest, loading } = await start(many, pieceSize);
    assert.equal(shownTasks.value, null, "nothing shown before the first piece");
    await next();
    assert.deepEqual(
      shownIds(),
      many.slice(0, pieceSize).map((task) => task.id),
      `${pieceSize} a piece`,
    );
    assert.equal(tasksComplete.value, false);
    assert.equal(tasks.value, null, "the whole list is not held before it is all in");
    await rest();
    await loading;
    assert.equal(tasksComplete.value, true);
    assert.deepEqual(tasks.value, many, `${pieceSize} a piece: as the whole answer`);
    assert.equal(shownTasks.value, tasks.value);
  }
});

test("an answer that comes whole (no pieces) is held as it is", async () => {
  dropAllCaches();
  new FakeBackend().on("list_tasks", () => copies(many));
  await loadTasks();
  assert.deepEqual(tasks.value, many);
  assert.equal(tasksComplete.value, true);
});

test("an edit made while the list arrives shows at once and is kept once it is all in", async () => {
  const { next, rest, loading, backend, held } = await start(many, 3);
  await next();
  assert.ok(
    await changeField("t1", { edits: [{ kind: "title", title: "Renamed" }], undo: [], action: "x", done: "y" }),
  );
  assert.equal(shownTasks.value!.find((task) => task.id === "t1")!.title, "Renamed", "shown at once");
  assert.ok(backend.names().includes("update_task_title"));
  await next();
  await rest();
  await loading;
  assert.equal(tasks.value!.find((task) => task.id === "t1")!.title, "Renamed", "kept over the older listing");
  assert.deepEqual(
    heldIds(),
    many.map((task) => task.id),
  );
  assert.equal(held.get("t1")!.title, "Renamed");
  assert.deepEqual(errors.value, []);
});

test("a card moved while the list arrives ends where the backend put it, once", async () => {
  const { next, rest, loading, ordered } = await start(many, 4);
  await next();
  // t3 to between t0 and t1, both arrived.
  assert.ok(await moveCard("t3", "todo", "todo", "To do", "t0", "t1"));
  assert.deepEqual(shownIds(), ["t0", "t3", "t1", "t2"]);
  await rest();
  await loading;
  assert.deepEqual(
    heldIds(),
    ordered().map((task) => task.id),
  );
  assert.deepEqual(
    tasks.value!.map((task) => task.position),
    ordered().map((task) => task.position),
  );
});

test("a task added or deleted while the list arrives is neither lost nor drawn twice", async () => {
  for (const listingHoldsIt of [false, true]) {
    const { next, rest, loading } = await start(many, 3);
    // The backend may write its list after taking the new task: the answer then holds it too.
    if (!listingHoldsIt) await next();
    const created = await createTaskIn("p", "Fresh", false);
    assert.ok(created);
    if (listingHoldsIt) await next();
    assert.ok(await deleteTaskNamed("t0"));
    assert.ok(shownIds().includes(created.id));
    assert.ok(!shownIds().includes("t0"));
    await rest();
    await loading;
    const ids = heldIds();
    assert.equal(ids.filter((id) => id === created.id).length, 1, `listing holds it: ${listingHoldsIt}`);
    assert.ok(!ids.includes("t0"));
    assert.equal(ids.length, many.length, "one deleted, one added");
    assert.deepEqual(
      ids,
      [...ids].sort((a, b) =>
        compareTasks(tasks.value!.find((t) => t.id === a)!, tasks.value!.find((t) => t.id === b)!),
      ),
    );
  }
});

test("a later part arrived is told as the tasks added to an earlier one, unless a change came between", async () => {
  const { next, rest, loading } = await start(many, 3);
  await next();
  const first = shownTasks.value!;
  await next();
  // Shown a moment after the first showing, not with every piece.
  while (shownTasks.value === first) await new Promise((resolve) => setTimeout(resolve, 10));
  const second = shownTasks.value!;
  assert.deepEqual(
    arrivedSince(first, second)?.map((task) => task.id),
    ["t3", "t4", "t5"],
  );
  assert.ok(
    await changeField("t1", { edits: [{ kind: "title", title: "Renamed" }], undo: [], action: "x", done: "y" }),
  );
  await next();
  assert.equal(arrivedSince(second, shownTasks.value!), null, "a change may have touched any task shown");
  await rest();
  await loading;
  assert.equal(arrivedSince(second, tasks.value!), null, "the whole list is not a part arrived");
});

test("the whole list made of the pieces shown continues the last part and keeps their index", async () => {
  const { next, rest, loading } = await start(many, 4, true);
  await next();
  const first = shownTasks.value!;
  await rest();
  await loading;
  assert.deepEqual(
    arrivedSince(first, tasks.value!)?.map((task) => task.id),
    many.slice(4).map((task) => task.id),
    "only the tasks after the part shown are new",
  );
  assert.deepEqual(tasks.value, many);
  const byId = tasksById.value;
  assert.deepEqual(
    [...byId.keys()],
    many.map((task) => task.id),
  );
  assert.equal(byId.get("t9"), tasks.value![9]);
  assert.deepEqual([...shownTasksNamed(new Set(["t9", "t2", "gone"])).keys()], ["t9", "t2"]);
  // A change after the list is held is seen by the lookups.
  assert.ok(await deleteTaskNamed("t9"));
  assert.equal(tasksById.value.has("t9"), false);
  assert.equal(shownTasksNamed(new Set(["t9"])).size, 0);
  assert.equal(tasks.value!.find((task) => task.id === "t2")!.dependsOn, undefined, "its blocker gone");
});

test("a whole list that is not the pieces shown, or follows a change, is taken as new", async () => {
  for (const samePieces of [false, true]) {
    const { next, rest, loading } = await start(many, 4, samePieces);
    await next();
    const first = shownTasks.value!;
    if (samePieces) {
      assert.ok(
        await changeField("t1", { edits: [{ kind: "title", title: "Renamed" }], undo: [], action: "x", done: "y" }),
      );
    }
    await rest();
    await loading;
    assert.equal(arrivedSince(first, tasks.value!), null);
    assert.equal(tasksById.value.get("t1")!.title, samePieces ? "Renamed" : many[1]!.title);
    assert.equal(tasksById.value.size, many.length);
  }
});

test("whoever waits for the listing hears of it in a task after the frame that shows it, or soon without one", async () => {
  const globals = globalThis as { requestAnimationFrame?: (callback: () => void) => number };
  const before = globals.requestAnimationFrame;
  const frames: (() => void)[] = [];
  globals.requestAnimationFrame = (callback) => frames.push(callback);
  try {
    for (const framesDrawn of [true, false]) {
      frames.length = 0;
      const { rest, loading } = await start(many, 4);
      let heard = false;
      void loading.then(() => (heard = true));
      await rest();
      assert.deepEqual(
        heldIds(),
        many.map((task) => task.id),
        "the list is held as soon as its last piece lands",
      );
      assert.equal(heard, false, "but no caller has heard of it yet");
      if (framesDrawn) {
        while (frames.length > 0) frames.shift()!();
        await settle();
        assert.equal(heard, true, "the frame drawn, the callers hear of it");
      } else {
        await loading;
        assert.equal(heard, true, "a window that draws no frame still lets its callers hear");
      }
    }
  } finally {
    globals.requestAnimationFrame = before;
  }
});

test("the board is drawn from a later part only when cells in view could show more, after a change, or once all is in", async () => {
  const { next, rest, loading } = await start(many, 3);
  await next();
  const first = shownTasks.value!;
  assert.equal(partToDraw(null, first, false, false), first, "the first part is drawn");
  await next();
  while (shownTasks.value === first) await new Promise((resolve) => setTimeout(resolve, 10));
  const second = shownTasks.value!;
  assert.equal(partToDraw(first, second, false, false), first, "more tasks no cell in view has room for: kept");
  assert.equal(partToDraw(first, second, false, true), second, "a cell in view could show more: drawn");
  assert.ok(
    await changeField("t1", { edits: [{ kind: "title", title: "Renamed" }], undo: [], action: "x", done: "y" }),
  );
  const changed = shownTasks.value!;
  assert.equal(partToDraw(first, changed, false, false), changed, "a change shows at once");
  await rest();
  await loading;
  assert.equal(partToDraw(changed, tasks.value, true, false), tasks.value, "the whole list once it is in");
});
