// The deadlines as the page holds them: each project's list, and the list of every project's for
// the overview, kept in the backend's order (by the instant of their date, then by id) and current
// with the page's own changes. A deadline's day is sent as local midnight with the local offset
// and read back from the text in its own offset, so it never shows a day early or late.
import { signal } from "@preact/signals";
import {
  createDeadline,
  deleteDeadline,
  findDeadlineReferences,
  listAllDeadlines,
  listDeadlines,
  setDeadlineDone,
  updateDeadline,
  type DeadlineDto,
  type ReferenceDto,
  type TaskDto,
} from "../backend/commands";
import { rejectionText } from "../backend/invoke";
import { takeAhead } from "./ahead";
import { registerCache } from "./caches";
import { tasksOfDeadline } from "./held_tasks";
import { dayOf, localMidnightText, sortByMoment } from "./time_and_order";
import { attempt, confirm, reportError } from "./notices";
import { offerUndo } from "./undo";
import { onProjectRemoved, projectNamed, projects } from "./projects";
import { write } from "./writes";
import { writeKey, type WriteKey } from "./write_keys";

export const projectDeadlines = signal<ReadonlyMap<string, DeadlineDto[]>>(new Map());
export const allDeadlines = signal<DeadlineDto[] | null>(null);

// Those who keep something derived from deadlines (the tasks that name one, mention names) hear
// of each change the page makes here, with the ids of the deadlines that are gone: deleted, or
// deleted with their project. Returns the way to stop hearing.
export interface DeadlinesChange {
  removed: readonly string[];
}
const listeners = new Set<(change: DeadlinesChange) => void>();
export function onDeadlinesChanged(listener: (change: DeadlinesChange) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Listings of a project's deadlines under way, so that views asking at once share one.
const loading = new Map<string, Promise<void>>();
// The listing of every project's deadlines under way, shared the same way.
let loadingAll: Promise<DeadlineDto[] | undefined> | null = null;

registerCache(() => {
  projectDeadlines.value = new Map();
  allDeadlines.value = null;
  loading.clear();
  loadingAll = null;
});

// Orders deadlines as the backend lists them: by the instant of the date, then by id.
export function sortDeadlines(list: readonly DeadlineDto[]): DeadlineDto[] {
  return sortByMoment(list, (deadline) => deadline.date);
}

// Lists the project's deadlines anew (a view shows them as stored when it opens).
export function loadProjectDeadlines(projectId: string): Promise<void> {
  let pending = loading.get(projectId);
  if (!pending) {
    pending = (async () => {
      const listed = await attempt("Couldn't list the project's deadlines", () =>
        takeAhead(`deadlines:${projectId}`, () => listDeadlines({ projectId })),
      );
      loading.delete(projectId);
      if (!listed) return;
      const next = new Map(projectDeadlines.value);
      next.set(projectId, listed);
      projectDeadlines.value = next;
    })();
    loading.set(projectId, pending);
  }
  return pending;
}

// The project's deadlines as held, or undefined while they have not been listed.
export function deadlinesOf(projectId: string): DeadlineDto[] | undefined {
  return projectDeadlines.value.get(projectId);
}

// Lists the project's deadlines when they are not held yet; `again` lists them anew.
export function loadDeadlines(projectId: string, again = false): Promise<void> {
  if (!again && projectDeadlines.value.has(projectId)) return Promise.resolve();
  return loadProjectDeadlines(projectId);
}

// Lists every project's deadlines anew; callers asking while a listing is under way share it.
export function loadAllDeadlines(): Promise<DeadlineDto[] | undefined> {
  loadingAll ??= (async () => {
    const listed = await attempt("Couldn't list the deadlines", () => listAllDeadlines());
    loadingAll = null;
    if (listed) allDeadlines.value = listed;
    return listed;
  })();
  return loadingAll;
}

// Every project's deadlines read ahead, without telling of a failure: the view that needs them
// lists them again as it opens, and tells it then. A listing that came first is kept.
export function readAllDeadlinesAhead(): void {
  if (allDeadlines.value !== null || loadingAll) return;
  void listAllDeadlines().then(
    (listed) => {
      allDeadlines.value ??= listed;
    },
    () => undefined,
  );
}

// Every project's deadlines as held, listed once when they are not; rejects when they cannot be
// read (told).
export async function everyDeadline(): Promise<readonly DeadlineDto[]> {
  if (allDeadlines.value === null) await loadAllDeadlines();
  if (allDeadlines.value === null) throw new Error("the deadlines could not be listed");
  return allDeadlines.value;
}

function changed(
  update: (list: DeadlineDto[]) => DeadlineDto[],
  projectId: string,
  removed: readonly string[] = [],
): void {
  const mine = projectDeadlines.value.get(projectId);
  if (mine) {
    const next = new Map(projectDeadlines.value);
    next.set(projectId, sortDeadlines(update(mine)));
    projectDeadlines.value = next;
  }
  if (allDeadlines.value) allDeadlines.value = sortDeadlines(update(allDeadlines.value));
  for (const listener of listeners) listener({ removed });
}

// A deleted project's deadlines go with its folder; the tasks it held keep none of them.
onProjectRemoved((projectId) => {
  const gone = new Set<string>((projectDeadlines.value.get(projectId) ?? []).map((deadline) => deadline.id));
  for (const deadline of allDeadlines.value ?? []) if (deadline.projectId === projectId) gone.add(deadline.id);
  loading.delete(projectId);
  const next = new Map(projectDeadlines.value);
  next.delete(projectId);
  projectDeadlines.value = next;
  if (allDeadlines.value)
    allDeadlines.value = allDeadlines.value.filter((deadline) => deadline.projectId !== projectId);
  for (const listener of listeners) listener({ removed: [...gone] });
});

function put(deadline: DeadlineDto): void {
  changed((list) => [...list.filter((entry) => entry.id !== deadline.id), deadline], deadline.projectId);
}

export interface DeadlineFields {
  name: string;
  day: string; // "YYYY-MM-DD"
  description: string;
}

export async function addDeadline(projectId: string, fields: DeadlineFields): Promise<DeadlineDto | undefined> {
  const dateIso = localMidnightText(fields.day);
  if (dateIso === null) {
    reportError("Couldn't create the deadline", `${fields.day} is not a calendar day`);
    return undefined;
  }
  const outcome = await write(writeKey({ kind: "deadlines", projectId }), "Couldn't create the deadline", () =>
    createDeadline({ projectId, name: fields.name, dateIso, description: fields.description }),
  );
  if (!outcome.ok) return undefined;
  put(outcome.value);
  confirm(`Deadline “${outcome.value.name}” created`);
  return outcome.value;
}

// Changes the name, day and description. A day left as it was keeps its stored time and offset.
export async function editDeadline(deadline: DeadlineDto, fields: DeadlineFields): Promise<boolean> {
  const dateIso = dayOf(deadline.date) === fields.day ? deadline.date : localMidnightText(fields.day);
  if (dateIso === null) {
    reportError("Couldn't change the deadline", `${fields.day} is not a calendar day`);
    return false;
  }
  const outcome = await write(
    writeKey({ kind: "deadlines", projectId: deadline.projectId }),
    "Couldn't change the deadline",
    () => updateDeadline({ id: deadline.id, name: fields.name, dateIso, description: fields.description }),
  );
  if (!outcome.ok) return false;
  put(outcome.value);
  return true;
}

export async function markDeadlineDone(deadline: DeadlineDto, done: boolean, undoable = true): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "deadlines", projectId: deadline.projectId }),
    done ? "Couldn't mark the deadline done" : "Couldn't mark the deadline not done",
    () => setDeadlineDone({ id: deadline.id, done }),
  );
  if (!outcome.ok) return false;
  put(outcome.value);
  if (undoable) {
    offerUndo(done ? `“${deadline.name}” marked done` : `“${deadline.name}” marked not done`, () =>
      markDeadlineDone(outcome.value, !done, false),
    );
  }
  return true;
}

// What deleting a deadline touches: the records whose text mentions it (null when they could not
// be searched, with the reason), the tasks tied to it, and whether it is its project's main one.
export interface DeadlineUsage {
  references: ReferenceDto[] | null;
  referencesProblem: string;
  tasks: TaskDto[] | null;
  mainOfProject: boolean;
}

export async function deadlineUsage(deadline: DeadlineDto): Promise<DeadlineUsage> {
  const [references, tasks] = await Promise.allSettled([
    findDeadlineReferences({ id: deadline.id }),
    tasksOfDeadline(deadline.id),
  ]);
  return {
    references: references.status === "fulfilled" ? references.value : null,
    referencesProblem: references.status === "rejected" ? rejectionText(references.reason) : "",
    tasks: tasks.status === "fulfilled" ? tasks.value : null,
    mainOfProject: projectNamed(deadline.projectId)?.deadlineId === deadline.id,
  };
}

// Deleting a deadline rewrites its tasks and the project that shows it as its main deadline too.
function deadlineDeletionKeys(deadline: DeadlineDto): WriteKey[] {
  return [
    writeKey({ kind: "deadlines", projectId: deadline.projectId }),
    writeKey({ kind: "tasks" }),
    writeKey({ kind: "project", projectId: deadline.projectId }),
  ];
}

// Deletes the deadline. The backend takes it off its tasks and off the project that shows it as
// its main deadline; the page's copy of that project follows without asking again.
export async function removeDeadline(deadline: DeadlineDto): Promise<boolean> {
  const outcome = await write(deadlineDeletionKeys(deadline), "Couldn't delete the deadline", () =>
    deleteDeadline({ id: deadline.id }),
  );
  if (!outcome.ok) return false;
  changed((list) => list.filter((entry) => entry.id !== deadline.id), deadline.projectId, [deadline.id]);
  if (projects.value?.some((project) => project.deadlineId === deadline.id)) {
    projects.value = projects.value.map((project) => {
      if (project.deadlineId !== deadline.id) return project;
      const { deadlineId: _, ...rest } = project;
      return rest;
    });
  }
  confirm(`Deadline “${deadline.name}” deleted`);
  return true;
}
