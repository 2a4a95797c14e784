// Every task of every project as the page holds them, in the backend's global order (positions are
// global, so a move is worked out over all of them). A change shows at once, predicted by the
// backend's own rules, and then goes to the backend through the write queue. Every task write
// shares one key: two changes of one task never reach the backend out of order, and neither do
// two moves, which the page can only predict in the order they were made. A refused change is put back and the
// backend's text shown; where the page cannot be sure what the backend holds (a refusal part way
// through several commands, a move that spread every task out), it lists the tasks again once no
// task write is under way.
//
// The first listing is shown as it arrives (`shownTasks`): the tasks come in the global order, so
// the part arrived is the start of every project's columns. A change made meanwhile shows on that
// part at once and is made again over the whole list when it is in, which was written before it.
import { batch, signal, computed } from "@preact/signals";
import { createTask, deleteTask, setTaskProject, type TaskDto } from "../../backend/commands";
import { listInPieces } from "../../backend/invoke";
import { registerCache } from "../caches";
import { provideHeldTasks } from "../held_tasks";
import { onProjectRemoved, projects } from "../projects";
import { onDeadlinesChanged } from "../deadlines";
import { markOnce } from "../marks";
import { attempt, reportError } from "../notices";
import { compareTasks } from "../time_and_order";
import { planMove } from "./positions";
import { predict, send, type TaskEdit } from "./edits";
import { localTimeText } from "../time_and_order";
import { write } from "../writes";
import { writeKey } from "../write_keys";

const taskWrites = writeKey({ kind: "tasks" });

// A task's content is read with its details (its content tree), never from the list, so it is left
// out of the list as the list is read: at tens of thousands of tasks it is most of the list's text
// and nearly all of its objects, which the page would otherwise parse and keep for nothing.
function listHeldTasks(onPiece: (piece: readonly TaskDto[]) => void = () => {}): Promise<TaskDto[]> {
  return listInPieces<TaskDto, "nodes">("list_tasks", onPiece, ["nodes"]);
}

export const tasks = signal<TaskDto[] | null>(null);

// The tasks arrived so far while the first listing is on its way (null before its first piece and
// once the list is held).
const arrivingTasks = signal<readonly TaskDto[] | null>(null);

// The tasks to draw: the whole list when held, else the part arrived so far, else null.
export const shownTasks = computed<readonly TaskDto[] | null>(() => tasks.value ?? arrivingTasks.value);

// Whether the list is held whole (what is shown may otherwise be only its start).
export const tasksComplete = computed(() => tasks.value !== null);

// The whole list as the first listing handed it over, with the index built piece by piece as it
// arrived: taken over whole when that listing ends, instead of going through every task again in
// the task where the last piece lands.
let indexed: { list: readonly TaskDto[]; byId: ReadonlyMap<string, TaskDto> } | null = null;

export const tasksById = computed<ReadonlyMap<string, TaskDto>>(() => {
  const list = tasks.value;
  if (list !== null && list === indexed?.list) return indexed.byId;
  return new Map((list ?? []).map((task) => [task.id, task]));
});

let loading: Promise<void> | null = null;
let writesUnderWay = 0;
let changesMade = 0; // counts local changes, so a listing that raced one is not taken as the truth
let relistWanted = false;
let failureTold = false; // whether the listing under way tells of its failure

let generation = 0; // counts forgettings, so a listing asked before one is not kept after it
let listingsAsked = 0; // numbers the listings, so that an older answer never replaces a newer one
let newestTaken = 0;

// A change made while the list arrives, made again over the whole list once it is in: gives the
// list changed, or null when only the backend can tell (the list is then read again).
type Replay = (whole: TaskDto[]) => TaskDto[] | null;

// The listing under way whose tasks are shown as they come: the part arrived (in the global order
// unless a change moved a task, `disordered`), the changes made meanwhile, and the tasks made
// meanwhile (skipped if the listing holds them too).
interface Arriving {
  list: TaskDto[];
  byId: Map<string, TaskDto>; // the part arrived, by id
  replays: Replay[];
  disordered: boolean;
  made: Set<string>;
  shownSoon: boolean;
  changes: number; // changes made on the part arrived, each of which may have changed any task
  shownAt: number | null; // when the part arrived was last shown
}
let arriving: Arriving | null = null;

// Each part arrived as shown: of which listing, and after how many of its changes. A later part of
// the same listing, with no change between, holds the earlier one's tasks and then the new ones.
const partsShown = new WeakMap<readonly TaskDto[], { state: Arriving; changes: number }>();

// The tasks `current` holds after those of `earlier`, when both are parts of one listing shown as it
// arrives and no change was made between them; otherwise null. So that what is drawn from the part
// arrived can follow it a piece at a time instead of reading it all again each time.
export function arrivedSince(earlier: readonly TaskDto[], current: readonly TaskDto[]): readonly TaskDto[] | null {
  const before = partsShown.get(earlier);
  const now = partsShown.get(current);
  if (!before || !now || before.state !== now.state || before.changes !== now.changes) return null;
  return current.length >= earlier.length ? current.slice(earlier.length) : null;
}

// The tasks named `ids` among those shown, by id: looked up in the part arrived while the list
// arrives (without going through every task), else in the whole list.
export function shownTasksNamed(ids: ReadonlySet<string>): Map<string, TaskDto> {
  const found = new Map<string, TaskDto>();
  if (ids.size === 0) return found;
  const byId = tasks.value === null ? arriving?.byId : tasks.value === indexed?.list ? indexed.byId : undefined;
  if (byId) {
    for (const id of ids) {
      const task = byId.get(id);
      if (task) found.set(id, task);
    }
    return found;
  }
  for (const task of tasks.value ?? []) if (ids.has(task.id)) found.set(task.id, task);
  return found;
}

const nextFrame = (work: () => void): void => {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(work);
  else setTimeout(work, 0);
};

// How long the listing's callers wait at most for the frame that shows the list: a hidden window
// draws no frames.
const frameAwaitedAtMost = 100;

// Settles once the next frame is painted (or after `frameAwaitedAtMost` ms), in a task of its own:
// what the listing's callers do with the list then runs after the board has shown it, not in the
// task where its last piece lands.
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, frameAwaitedAtMost);
    nextFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

// As pieces come the part arrived is shown in the next frame, and then no sooner than this many ms
// after it was last shown: each showing draws the board again, and a long list brings a piece
// every few ms.
const showingGap = 100;
const clockNow = () => (typeof performance === "object" ? performance.now() : Date.now());

// Shows the part arrived: as pieces come (see `showingGap`), and at once after a change.
function showArrived(state: Arriving): void {
  if (arriving !== state) return;
  state.shownSoon = false;
  state.shownAt = clockNow();
  if (state.disordered) state.list.sort(compareTasks);
  state.disordered = false;
  const part = state.list.slice();
  partsShown.set(part, { state, changes: state.changes });
  arrivingTasks.value = part;
}

// The whole list of a listing shown as it arrived, when it is that listing's part arrived and then
// the rest, the same tasks in the same order (nothing changed or skipped meanwhile): it is then
// told as a later part (`arrivedSince`), and keeps the index built as the pieces came.
function continued(state: Arriving, whole: readonly TaskDto[]): void {
  indexed = null;
  const arrived = state.list;
  if (state.changes !== 0 || arrived.length !== whole.length || state.byId.size !== whole.length) return;
  for (let index = 0; index < whole.length; index++) if (arrived[index] !== whole[index]) return;
  partsShown.set(whole, { state, changes: state.changes });
  indexed = { list: whole, byId: state.byId };
}

function pieceArrived(state: Arriving, piece: readonly TaskDto[]): void {
  if (arriving !== state) return;
  for (const task of piece) {
    if (state.made.has(task.id)) continue;
    state.list.push(task);
    state.byId.set(task.id, task);
  }
  if (state.shownSoon) return;
  state.shownSoon = true;
  const wait = state.shownAt === null ? 0 : state.shownAt + showingGap - clockNow();
  if (wait <= 0) nextFrame(() => showArrived(state));
  else setTimeout(() => nextFrame(() => showArrived(state)), wait);
}

registerCache(() => {
  batch(() => {
    tasks.value = null;
    arrivingTasks.value = null;
  });
  arriving = null;
  indexed = null;
  loading = null;
  generation++;
});

// A deleted project's tasks stay, without a project, as the backend now holds them: the sidebar
// counts them, so the list is read anew, or read at all.
onProjectRemoved(() => {
  if (tasks.value !== null) refreshTasks();
  else void loadTasks();
});

// A deleted deadline (alone, or with its project) is taken off every task that named it, as the
// backend does.
onDeadlinesChanged(({ removed }) => {
  if (removed.length === 0) return;
  const gone = new Set(removed);
  changeTasks((list) => {
    if (!list.some((task) => task.deadlineId !== undefined && gone.has(task.deadlineId))) return null;
    return list.map((task) => {
      if (task.deadlineId === undefined || !gone.has(task.deadlineId)) return task;
      const { deadlineId: _, ...rest } = task;
      return rest;
    });
  });
});

// How many of the tasks the page holds belong to no project it knows; 0 until both are listed.
export const tasksInNoProject = computed(() => {
  const list = projects.value;
  const held = tasks.value;
  if (list === null || held === null) return 0;
  const known = new Set(list.map((project) => project.id));
  return held.reduce((count, task) => (known.has(task.projectId) ? count : count + 1), 0);
});

// The list a change applies to: the whole list when held, else the part arrived so far (ahead of
// `shownTasks` by up to a frame).
export function editable(): readonly TaskDto[] | null {
  return tasks.value ?? arriving?.list ?? null;
}

// Looks through the tasks shown (the part arrived while the list arrives) rather than asking
// `tasksById`, which would be built anew over every task after each change only to answer this once.
export function taskNamed(id: string): TaskDto | undefined {
  return editable()?.find((task) => task.id === id);
}

// Whether the answer of listing number `ask` may be taken: no newer listing has been.
function takes(ask: number): boolean {
  if (ask < newestTaken) return false;
  newestTaken = ask;
  return true;
}

// Lists the tasks once, showing them as they arrive; later calls wait for the same listing. A
// listing read ahead (`quietly`) tells of a failure only when a caller that needs the tasks has
// come to wait for it meanwhile.
export function loadTasks(quietly = false): Promise<void> {
  if (!quietly) failureTold = true;
  if (loading) return loading;
  const asked = generation;
  const ask = ++listingsAsked;
  const state: Arriving = {
    list: [],
    byId: new Map(),
    replays: [],
    disordered: false,
    made: new Set(),
    shownSoon: false,
    changes: 0,
    shownAt: null,
  };
  if (tasks.value === null) arriving = state;
  const listing = (async () => {
    try {
      const listed = await listHeldTasks((piece) => pieceArrived(state, piece));
      if (asked !== generation || !takes(ask)) return;
      markOnce("tessel:tasks-listed");
      let whole: TaskDto[] = listed;
      let relistNeeded = false;
      for (const replay of state.replays) {
        const changed = replay(whole);
        if (changed) whole = changed;
        else relistNeeded = true;
      }
      if (arriving === state) arriving = null;
      continued(state, whole);
      batch(() => {
        tasks.value = whole;
        arrivingTasks.value = null;
      });
      if (relistNeeded) refreshTasks();
      await afterNextPaint();
    } catch (error) {
      if (asked !== generation) return;
      loading = null;
      // What arrived is dropped with the listing: the changes made on it are the backend's by now,
      // and the next listing brings them.
      if (arriving === state) {
        arriving = null;
        arrivingTasks.value = null;
      }
      if (failureTold) reportError("Couldn't list the tasks", error);
    }
    failureTold = false;
  })();
  loading = listing;
  return listing;
}

// The tasks as held, listed once when they are not; rejects when they cannot be read (told).
export async function heldTasks(): Promise<readonly TaskDto[]> {
  if (tasks.value === null) await loadTasks();
  if (tasks.value === null) throw new Error("the tasks could not be listed");
  return tasks.value;
}

// The task `id` as held (the tasks listed once when they are not), found through the index rather
// than by going through every task: a document names tasks by id, one lookup for each mention.
export async function heldTask(id: string): Promise<TaskDto | undefined> {
  await heldTasks();
  return tasksById.value.get(id);
}

provideHeldTasks(heldTasks, heldTask);

// Lists the tasks again as soon as no task write is under way, and takes the answer only when no
// change was made while it was on its way.
export function refreshTasks(): void {
  relistWanted = true;
  if (writesUnderWay === 0) void relist();
}

async function relist(): Promise<void> {
  relistWanted = false;
  const before = changesMade;
  const asked = generation;
  const ask = ++listingsAsked;
  const listed = await attempt("Couldn't list the tasks", () => listHeldTasks());
  if (!listed || asked !== generation) return;
  if (changesMade !== before || writesUnderWay > 0) {
    refreshTasks();
    return;
  }
  if (!takes(ask)) return;
  // Newer than the listing arriving, if one still is, with every change made on it.
  arriving = null;
  batch(() => {
    tasks.value = listed;
    arrivingTasks.value = null;
  });
}

function sorted(list: TaskDto[]): TaskDto[] {
  return list.sort(compareTasks);
}

// `list` in order once the task `id` alone has moved: the others keep their order, so the task is
// taken out and put back where it now belongs, found by halving, instead of sorting every task.
function relocated(list: TaskDto[], id: string): TaskDto[] {
  const from = list.findIndex((task) => task.id === id);
  if (from < 0) return sorted(list);
  const [moved] = list.splice(from, 1);
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compareTasks(list[middle]!, moved!) < 0) low = middle + 1;
    else high = middle;
  }
  list.splice(low, 0, moved!);
  return list;
}

// Applies `edits` of the task `id` to `list` (in the global order) as the backend will: gives the
// new list, and whether a move spread every task out. Null when a move cannot be worked out (a
// neighbour the page does not know): then only the backend can tell.
export function predictEdits(list: readonly TaskDto[], id: string, edits: readonly TaskEdit[], now: string) {
  let current = [...list];
  let renumbered = false;
  for (const edit of edits) {
    if (edit.kind === "move") {
      const plan = planMove(current, id, edit.afterId, edit.beforeId);
      if (plan.kind === "unchanged") continue;
      if (plan.kind !== "moved") return null;
      renumbered ||= plan.renumbered;
      current = relocated(
        current.map((task) => {
          const position = plan.positions.get(task.id);
          return position === undefined ? task : { ...task, position };
        }),
        id,
      );
    } else {
      const index = current.findIndex((task) => task.id === id);
      if (index < 0) return null;
      current[index] = predict(current[index]!, edit, now);
    }
  }
  return { list: current, renumbered };
}

async function tracked<T>(work: () => Promise<T>): Promise<T> {
  writesUnderWay++;
  try {
    return await work();
  } finally {
    writesUnderWay--;
    if (writesUnderWay === 0 && relistWanted) void relist();
  }
}

// Shows `list` as the tasks changed; while the list arrives, `replay` makes the same change over the
// whole list once it is in. Gives that replay's place, to take it back with `cancelReplay`.
function setTasks(list: TaskDto[], replay?: Replay): Replay | undefined {
  changesMade++;
  if (tasks.value !== null || !arriving) {
    tasks.value = list;
    return undefined;
  }
  const state = arriving;
  state.list = list;
  state.byId = new Map(list.map((task) => [task.id, task]));
  state.changes++;
  state.disordered = true;
  if (replay) state.replays.push(replay);
  showArrived(state);
  return replay;
}

// Makes `change` over the tasks shown (and again over the whole list when it is in).
function changeTasks(change: (list: readonly TaskDto[]) => TaskDto[] | null): void {
  const list = editable();
  if (!list) return;
  const changed = change(list);
  if (changed) setTasks(changed, (whole) => change(whole) ?? whole);
}

function cancelReplay(replay: Replay | undefined): void {
  const replays = arriving?.replays;
  const index = replay && replays ? replays.indexOf(replay) : -1;
  if (index >= 0) replays!.splice(index, 1);
}

function putBack(before: TaskDto, shown: TaskDto | undefined, replay: Replay | undefined): boolean {
  const list = editable();
  if (!list || !shown) return false;
  const index = list.indexOf(shown);
  if (index < 0) return false;
  const next = [...list];
  next[index] = before;
  cancelReplay(replay);
  setTasks(sorted(next));
  return true;
}

// Makes the changes `edits` to the task `id`: shown at once, then sent one command after the
// other. A refusal is reported under `action` ("Couldn't move the task") and the task put back.
// Gives whether the backend took every edit.
export async function changeTask(id: string, action: string, edits: readonly TaskEdit[]): Promise<boolean> {
  const list = editable();
  const now = localTimeText(new Date());
  const before = list?.find((task) => task.id === id);
  const predicted = list && predictEdits(list, id, edits, now);
  const shown = predicted?.list.find((task) => task.id === id);
  // Over the whole list a move is worked out anew: the part arrived may lack its neighbours.
  const replay: Replay = (whole) => {
    const again = predictEdits(whole, id, edits, now);
    return again && !again.renumbered ? again.list : null;
  };
  const replayAt = predicted ? setTasks(predicted.list, replay) : undefined;
  if (!predicted && arriving) arriving.replays.push(() => null);
  let sent = 0;
  const outcome = await tracked(() =>
    write(taskWrites, action, async () => {
      for (const edit of edits) {
        await send(id, edit);
        sent++;
      }
    }),
  );
  if (!outcome.ok) {
    // A refusal of the first command changed nothing: the task goes back as it was, unless a later
    // change of it is already shown. Anything else is read back from the backend.
    const restored = sent === 0 && before !== undefined && !predicted?.renumbered && putBack(before, shown, replayAt);
    if (!restored) refreshTasks();
    return false;
  }
  if (!predicted || predicted.renumbered) refreshTasks();
  return true;
}

// Creates a task in `projectId` and gives it once the backend has stored it.
export async function createTaskIn(projectId: string, title: string, startNow: boolean): Promise<TaskDto | undefined> {
  const outcome = await tracked(() =>
    write(taskWrites, "Couldn't add the task", () => createTask({ projectId, title, startNow })),
  );
  if (!outcome.ok) return undefined;
  const created = outcome.value;
  arriving?.made.add(created.id);
  changeTasks((list) => sorted([...list.filter((task) => task.id !== created.id), created]));
  if (editable() === null) setTasks([created]);
  return created;
}

// Deletes a task; the backend also takes it out of the other tasks' blockers.
export async function deleteTaskNamed(id: string): Promise<boolean> {
  const outcome = await tracked(() => write(taskWrites, "Couldn't delete the task", () => deleteTask({ id })));
  if (!outcome.ok) return false;
  changeTasks((list) =>
    list.flatMap((task) => {
      if (task.id === id) return [];
      if (!task.dependsOn?.includes(id)) return [task];
      const dependsOn = task.dependsOn.filter((blocker) => blocker !== id);
      const { dependsOn: _, ...rest } = task;
      return [dependsOn.length > 0 ? { ...rest, dependsOn } : rest];
    }),
  );
  return true;
}

// Files the task in another project (or none); gives the name of the group it left because that
// group belongs elsewhere ("" when none), or null when refused. The backend also drops a deadline
// of another project, so the tasks are read back afterwards.
export async function moveTaskToProject(id: string, projectId: string): Promise<string | null> {
  const outcome = await tracked(() =>
    write(taskWrites, "Couldn't move the task to another project", () => setTaskProject({ id, projectId })),
  );
  if (!outcome.ok) return null;
  changeTasks((list) => {
    const index = list.findIndex((task) => task.id === id);
    if (index < 0) return null;
    const next = [...list];
    next[index] = { ...list[index]!, projectId };
    return next;
  });
  refreshTasks();
  return outcome.value;
}

// Replaces one task as the page shows it (after a checklist change the backend answered).
export function replaceTask(id: string, update: (task: TaskDto) => TaskDto): void {
  changeTasks((list) => {
    const index = list.findIndex((task) => task.id === id);
    if (index < 0) return null;
    const next = [...list];
    next[index] = update(list[index]!);
    return next;
  });
}

// Runs a write of the task `id` that is not one of its edits (its checklist), counted like them.
export function writeTask<T>(id: string, action: string, work: () => Promise<T>) {
  return tracked(() => write(taskWrites, action, work));
}

// Clears a removed status or group from every task, as the backend does when it deletes one.
export function clearReference(field: "statusId" | "groupId", id: string): TaskDto[] {
  const cleared: TaskDto[] = [];
  let replaying = false; // made again over the whole list: its tasks cleared are not told again
  changeTasks((list) => {
    const next = list.map((task) => {
      if (task[field] !== id) return task;
      if (!replaying) cleared.push(task);
      const copy = { ...task };
      delete copy[field];
      return copy;
    });
    replaying = true;
    return next;
  });
  return cleared;
}
