// The tasks the page holds, read by the core's modules that need a few of them (a deadline's
// tasks, a task's title, a project's count) without asking the backend for every task again: at
// 50,000 tasks one listing moves some 78 MB. The core may not import the tasks' owner
// (state/tasks/), so the owner hands its list in here when it loads; until it has, every question
// fails as a listing would.
import type { TaskDto } from "../backend/commands";

// What the owner offers: its tasks as held, listed once (callers share the listing) when they are
// not, and one of them by id; each rejects when the tasks cannot be listed.
export type HeldTasksSource = () => Promise<readonly TaskDto[]>;
export type HeldTaskLookup = (id: string) => Promise<TaskDto | undefined>;

let source: { list: HeldTasksSource; one: HeldTaskLookup } | null = null;

export function provideHeldTasks(list: HeldTasksSource, one: HeldTaskLookup): void {
  source = { list, one };
}

const notHeld = () => Promise.reject(new Error("the tasks are not held"));

function held(): Promise<readonly TaskDto[]> {
  return source ? source.list() : notHeld();
}

// The tasks tied to the deadline `deadlineId`, in the page's order.
export async function tasksOfDeadline(deadlineId: string): Promise<TaskDto[]> {
  return (await held()).filter((task) => task.deadlineId === deadlineId);
}

// The title of the task `id`; undefined when the page holds no such task.
export async function taskTitle(id: string): Promise<string | undefined> {
  return (await (source ? source.one(id) : notHeld()))?.title;
}

// How many tasks belong to the project `projectId`.
export async function projectTaskCount(projectId: string): Promise<number> {
  let count = 0;
  for (const task of await held()) if (task.projectId === projectId) count++;
  return count;
}

// Whether any task is held at all.
export async function anyTask(): Promise<boolean> {
  return (await held()).length > 0;
}
