// Every task of every project as the page holds them, in the backend's global order (positions are
// global, so a move is worked out over all of them). A change shows at once, predicted by the
// backend's own rules, and then goes to the backend through the write queue. Every task write
// shares one key: two changes of one task never reach the backend out of order, and neither do
// two moves, which the page can only predict in the order they were made. A refused change is put back and the
// backend's text shown; where the page cannot be sure what the backend holds (a refusal part way
// through several commands, a move that spread every task out), it lists the tasks again once no
// task write is under way.
import { signal, computed } from "@preact/signals";
import { createTask, deleteTask, listTasks, setTaskProject, type TaskDto } from "../../backend/commands";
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

export const tasks = signal<TaskDto[] | null>(null);

export const tasksById = computed(() => new Map((tasks.value ?? []).map((task) => [task.id, task])));

let loading: Promise<void> | null = null;
let writesUnderWay = 0;
let changesMade = 0; // counts local changes, so a listing that raced one is not taken as the truth
let relistWanted = false;
let failureTold = false; // whether the listing under way tells of its failure

let generation = 0; // counts forgettings, so a listing asked before one is not kept after it

registerCache(() => {
  tasks.value = null;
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
  if (removed.length === 0 || !tasks.value) return;
  const gone = new Set(removed);
  if (!tasks.value.some((task) => task.deadlineId !== undefined && gone.has(task.deadlineId))) return;
  setTasks(
    tasks.value.map((task) => {
      if (task.deadlineId === undefined || !gone.has(task.deadlineId)) return task;
      const { deadlineId: _, ...rest } = task;
      return rest;
    }),
  );
});

// How many of the tasks the page holds belong to no project it knows; 0 until both are listed.
export const tasksInNoProject = computed(() => {
  const list = projects.value;
  const held = tasks.value;
  if (list === null || held === null) return 0;
  const known = new Set(list.map((project) => project.id));
  return held.reduce((count, task) => (known.has(task.projectId) ? count : count + 1), 0);
});

// Looks through the list rather than asking `tasksById`, which would be built anew over every task
// after each change only to answer this once.
export function taskNamed(id: string): TaskDto | undefined {
  return tasks.value?.find((task) => task.id === id);
}

// Lists the tasks once; later calls wait for the same listing. A listing read ahead (`quietly`)
// tells of a failure only when a caller that needs the tasks has come to wait for it meanwhile.
export function loadTasks(quietly = false): Promise<void> {
  if (!quietly) failureTold = true;
  if (loading) return loading;
  const asked = generation;
  const listing = (async () => {
    try {
      const listed = await listTasks();
      if (asked !== generation) return;
      markOnce("tessel:tasks-listed");
      tasks.value = listed;
    } catch (error) {
      if (asked !== generation) return;
      loading = null;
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

provideHeldTasks(heldTasks);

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
  const listed = await attempt("Couldn't list the tasks", () => listTasks());
  if (!listed || asked !== generation) return;
  if (changesMade !== before || writesUnderWay > 0) {
    refreshTasks();
    return;
  }
  tasks.value = listed;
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

function setTasks(list: TaskDto[]): void {
  changesMade++;
  tasks.value = list;
}

function putBack(before: TaskDto, shown: TaskDto | undefined): boolean {
  const list = tasks.value;
  if (!list || !shown) return false;
  const index = list.indexOf(shown);
  if (index < 0) return false;
  const next = [...list];
  next[index] = before;
  setTasks(sorted(next));
  return true;
}

// Makes the changes `edits` to the task `id`: shown at once, then sent one command after the
// other. A refusal is reported under `action` ("Couldn't move the task") and the task put back.
// Gives whether the backend took every edit.
export async function changeTask(id: string, action: string, edits: readonly TaskEdit[]): Promise<boolean> {
  const list = tasks.value;
  const before = list?.find((task) => task.id === id);
  const predicted = list && predictEdits(list, id, edits, localTimeText(new Date()));
  const shown = predicted?.list.find((task) => task.id === id);
  if (predicted) setTasks(predicted.list);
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
    const restored = sent === 0 && before !== undefined && !predicted?.renumbered && putBack(before, shown);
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
  setTasks(sorted([...(tasks.value ?? []).filter((task) => task.id !== created.id), created]));
  return created;
}

// Deletes a task; the backend also takes it out of the other tasks' blockers.
export async function deleteTaskNamed(id: string): Promise<boolean> {
  const outcome = await tracked(() => write(taskWrites, "Couldn't delete the task", () => deleteTask({ id })));
  if (!outcome.ok) return false;
  setTasks(
    (tasks.value ?? []).flatMap((task) => {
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
  const list = tasks.value ?? [];
  const index = list.findIndex((task) => task.id === id);
  if (index >= 0) {
    const next = [...list];
    next[index] = { ...list[index]!, projectId };
    setTasks(next);
  }
  refreshTasks();
  return outcome.value;
}

// Replaces one task as the page shows it (after a checklist change the backend answered).
export function replaceTask(id: string, update: (task: TaskDto) => TaskDto): void {
  const list = tasks.value;
  const index = list?.findIndex((task) => task.id === id) ?? -1;
  if (!list || index < 0) return;
  const next = [...list];
  next[index] = update(list[index]!);
  setTasks(next);
}

// Runs a write of the task `id` that is not one of its edits (its checklist), counted like them.
export function writeTask<T>(id: string, action: string, work: () => Promise<T>) {
  return tracked(() => write(taskWrites, action, work));
}

// Clears a removed status or group from every task, as the backend does when it deletes one.
export function clearReference(field: "statusId" | "groupId", id: string): TaskDto[] {
  const cleared: TaskDto[] = [];
  const list = tasks.value;
  if (!list) return cleared;
  setTasks(
    list.map((task) => {
      if (task[field] !== id) return task;
      cleared.push(task);
      const copy = { ...task };
      delete copy[field];
      return copy;
    }),
  );
  return cleared;
}
