// The overview across projects: its filters (project, kind, priority) and the two due windows,
// read from the settings when it opens and saved when they change; and what it shows under them:
// deadlines within the deadline window (not done, overdue first), reminders within the reminder
// window (not dismissed), open topics, and unfinished tasks by priority, then position. The
// records are their owners' lists: read once when not held, then kept current by the page.
import { computed, signal } from "@preact/signals";
import {
  getDueWindows,
  getOverviewFilters,
  saveDueWindows,
  saveOverviewFilters,
  type DeadlineDto,
  type DueWindowsDto,
  type ProjectDto,
  type ReminderDto,
  type TaskDto,
  type TopicDto,
} from "../../backend/commands";
import { registerCache } from "../caches";
import { allDeadlines, readAllDeadlinesAhead } from "../deadlines";
import { afterNextFrameWhenIdle, whenIdle } from "../idle";
import { compareTimes, dayOf, daysBetween, instantMillis, today } from "../time_and_order";
import { attempt, reportError } from "../notices";
import { projects } from "../projects";
import { reminders } from "../reminders";
import { loadTasks, tasks } from "../tasks/tasks";
import { tabOf, topics, topicsOf } from "../topics";
import { write } from "../writes";
import { writeKey } from "../write_keys";

export const kinds = ["all", "deadlines", "reminders", "topics", "tasks"] as const;
export type Kind = (typeof kinds)[number];
export const priorities = ["urgent", "high", "normal", "low", "none"] as const;
export const priorityFilters = ["all", ...priorities] as const;
export type PriorityFilter = (typeof priorityFilters)[number];

export interface Filters {
  projectFilter: string; // "" for every project
  resourceType: Kind;
  priorityFilter: PriorityFilter;
}

export const allFilters: Filters = { projectFilter: "", resourceType: "all", priorityFilter: "all" };

// The filters as stored, with a word outside its set (the empty one included) read as "all".
export function filtersFrom(stored: { projectFilter: string; resourceType: string; priorityFilter: string }): Filters {
  const kind = kinds.find((word) => word === stored.resourceType) ?? "all";
  const priority = priorityFilters.find((word) => word === stored.priorityFilter) ?? "all";
  return { projectFilter: stored.projectFilter, resourceType: kind, priorityFilter: priority };
}

// ---- Due windows ----

export const shortestWindow = 1;
export const longestWindow = 3650;

// Reads a window typed by the person: a whole number of days from 1 to 3650. The backend reads 0
// or less as 7, so such a value is refused here rather than saved and shown as something else.
export function parseWindow(text: string): { days: number } | { problem: string } {
  const trimmed = text.trim();
  const problem = `Enter a whole number of days from ${shortestWindow} to ${longestWindow}`;
  if (!/^\d+$/.test(trimmed)) return { problem };
  const days = Number(trimmed);
  if (days < shortestWindow || days > longestWindow) return { problem };
  return { days };
}

// ---- What shows ----

export interface DueDeadline {
  deadline: DeadlineDto;
  day: string;
  daysLeft: number;
}

// Deadlines not done whose day lies no later than `windowDays` after today, overdue ones first.
export function dueDeadlines(
  list: readonly DeadlineDto[],
  filters: Filters,
  currentDay: string,
  windowDays: number,
): DueDeadline[] {
  const due: DueDeadline[] = [];
  for (const deadline of list) {
    if (deadline.done || (filters.projectFilter !== "" && deadline.projectId !== filters.projectFilter)) continue;
    const day = dayOf(deadline.date);
    if (day === null) continue;
    const daysLeft = daysBetween(currentDay, day);
    if (daysLeft <= windowDays) due.push({ deadline, day, daysLeft });
  }
  return due.sort((a, b) => a.daysLeft - b.daysLeft || compareTimes(a.deadline.date, b.deadline.date));
}

// Reminders not dismissed whose local day lies no later than `windowDays` after today, earliest
// (the overdue ones) first.
export function dueReminders(
  list: readonly ReminderDto[],
  filters: Filters,
  now: Date,
  windowDays: number,
): ReminderDto[] {
  const currentDay = today(now);
  const keyed: { reminder: ReminderDto; at: number }[] = [];
  for (const reminder of list) {
    if (reminder.dismissed) continue;
    if (filters.projectFilter !== "" && reminder.projectId !== filters.projectFilter) continue;
    const at = instantMillis(reminder.triggerAt);
    if (at === null || daysBetween(currentDay, today(new Date(at))) > windowDays) continue;
    keyed.push({ reminder, at });
  }
  return keyed.sort((a, b) => a.at - b.at).map((entry) => entry.reminder);
}

// Open topics as the Topics view counts them: every state but "closed" (a stored empty one too).
export function openTopics(topics: readonly TopicDto[], filters: Filters): TopicDto[] {
  return topics.filter(
    (topic) => tabOf(topic) === "open" && (filters.projectFilter === "" || topic.projectId === filters.projectFilter),
  );
}

export function priorityRank(priority: string): number {
  const rank = (priorities as readonly string[]).indexOf(priority);
  return rank < 0 ? priorities.length : rank;
}

// Tasks not done, of the chosen project and priority, by priority (urgent first), then position,
// tasks at the same position in the order `tasks` gives them. The page holds its tasks in position order, so
// each priority's tasks are taken in order as they come and sorted only when they are not: tens of
// thousands of tasks are then gone through once instead of sorted.
export function unfinishedTasks(tasks: readonly TaskDto[], filters: Filters): TaskDto[] {
  const byRank: TaskDto[][] = Array.from({ length: priorities.length + 1 }, () => []);
  for (const task of tasks) {
    if (task.doneAt !== undefined) continue;
    if (filters.projectFilter !== "" && task.projectId !== filters.projectFilter) continue;
    if (filters.priorityFilter !== "all" && task.priority !== filters.priorityFilter) continue;
    byRank[priorityRank(task.priority)]!.push(task);
  }
  const inOrder = (list: TaskDto[]) =>
    list.every((task, index) => index === 0 || list[index - 1]!.position <= task.position);
  return byRank.flatMap((list) => (inOrder(list) ? list : list.sort((a, b) => a.position - b.position)));
}

// The last answer of a list, given again while it is asked with the same things (the same lists,
// the same filter words and day): the overview draws again as each of its reads comes, and
// thousands of tasks and reminders are not filtered and sorted anew for each drawing.
function keptLast<A extends readonly unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; answer: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((arg, index) => Object.is(arg, args[index]))) {
      return last.answer;
    }
    const answer = compute(...args);
    last = { args, answer };
    return answer;
  };
}

const keptDeadlines = keptLast((list: readonly DeadlineDto[], projectFilter: string, day: string, days: number) =>
  dueDeadlines(list, { ...allFilters, projectFilter }, day, days),
);
// Reminders are due by their day, so the moment of that day they are asked at does not matter.
const keptReminders = keptLast((list: readonly ReminderDto[], projectFilter: string, day: string, days: number) => {
  const [year, month, date] = day.split("-").map(Number);
  return dueReminders(list, { ...allFilters, projectFilter }, new Date(year ?? 0, (month ?? 1) - 1, date ?? 1), days);
});
const keptTopics = keptLast((list: readonly TopicDto[], projectFilter: string) =>
  openTopics(list, { ...allFilters, projectFilter }),
);
const keptTasks = keptLast((list: readonly TaskDto[], projectFilter: string, priorityFilter: PriorityFilter) =>
  unfinishedTasks(list, { ...allFilters, projectFilter, priorityFilter }),
);

export interface OverviewLists {
  deadlines: DueDeadline[] | null;
  reminders: ReminderDto[] | null;
  topics: TopicDto[] | null;
  tasks: TaskDto[] | null;
}

// What the overview lists under the filters and windows from the records held, a list not held
// yet being null.
export function overviewLists(
  records: {
    deadlines: readonly DeadlineDto[] | null;
    reminders: readonly ReminderDto[] | null;
    topics: readonly TopicDto[] | null;
    tasks: readonly TaskDto[] | null;
  },
  shown: Filters,
  due: DueWindowsDto,
  now: Date,
): OverviewLists {
  const day = today(now);
  return {
    deadlines: records.deadlines && keptDeadlines(records.deadlines, shown.projectFilter, day, due.deadlineDays),
    reminders: records.reminders && keptReminders(records.reminders, shown.projectFilter, day, due.reminderDays),
    topics: records.topics && keptTopics(records.topics, shown.projectFilter),
    tasks: records.tasks && keptTasks(records.tasks, shown.projectFilter, shown.priorityFilter),
  };
}

// The overview's lists from what the page holds now.
export function heldOverviewLists(shown: Filters, due: DueWindowsDto, now: Date): OverviewLists {
  return overviewLists(
    {
      deadlines: allDeadlines.value,
      reminders: reminders.value,
      topics: overviewTopics.value,
      tasks: overviewTasks.value,
    },
    shown,
    due,
    now,
  );
}

export function showsKind(filters: Filters, kind: Exclude<Kind, "all">): boolean {
  return filters.resourceType === "all" || filters.resourceType === kind;
}

// ---- Reading and saving ----

export const filters = signal<Filters | null>(null);
export const windows = signal<DueWindowsDto | null>(null);
// Whether the tasks and every project's topics have been asked for; a list that could not be read
// counts as none.
const topicsAsked = signal(false);
export const overviewTasks = computed<readonly TaskDto[] | null>(() => tasks.value ?? (topicsAsked.value ? [] : null));
export const overviewTopics = computed<readonly TopicDto[] | null>(() => {
  if (!topicsAsked.value) return null;
  const held = topics.all.value;
  return (projects.value ?? []).flatMap((project) => held.get(project.id) ?? []);
});

registerCache(() => {
  filters.value = null;
  windows.value = null;
  topicsAsked.value = false;
});

// Reads the filters and windows from the settings; each opening of the overview reads them anew.
export async function loadOverviewSettings(): Promise<void> {
  const [stored, due] = await Promise.all([
    attempt("Couldn't read the overview's filters", () => getOverviewFilters()),
    attempt("Couldn't read the due windows", () => getDueWindows()),
  ]);
  filters.value = stored ? filtersFrom(stored) : allFilters;
  windows.value = due ?? { reminderDays: 7, deadlineDays: 7 };
}

// Reads the tasks and every project's topics where the page does not hold them yet.
export async function loadOverviewRecords(list: readonly ProjectDto[]): Promise<void> {
  await Promise.all([
    loadTasks(),
    ...list.map((project) =>
      topicsOf(project.id).catch((error: unknown) => {
        reportError(`Couldn't list the topics of “${project.name}”`, error);
      }),
    ),
  ]);
  topicsAsked.value = true;
}

// What the overview's first opening would wait for, read ahead once the page is idle after its
// start, so that it draws at once: its filters and windows, every deadline and every project's
// topics, with the tasks the board reads ahead. The deadlines and topics are asked once the task
// list has come (or failed to): on a large folder that list is what the first view waits for, and
// the reads ahead would only share the backend and the main thread with it. A failure is not told
// here; the overview reads them all again as it opens and tells it then. What its own reading
// brought first is kept.
export function readOverviewAhead(): void {
  afterNextFrameWhenIdle(() => {
    void Promise.all([getOverviewFilters(), getDueWindows()]).then(
      ([stored, due]) => {
        filters.value ??= stored ? filtersFrom(stored) : allFilters;
        windows.value ??= due;
      },
      () => undefined,
    );
    void loadTasks(true).then(() => {
      readAllDeadlinesAhead();
      const list = projects.value ?? [];
      void Promise.all(list.map((project) => topicsOf(project.id))).then(
        () => {
          topicsAsked.value = true;
          whenIdle(() => prepareLists(), 200, 2000);
        },
        () => undefined,
      );
    });
  });
}

// Sorts the lists the overview's first drawing shows while the page is idle, when all it reads
// is held, so that its first visit only draws them. Each list is sorted in a turn of its own
// (`turn` gives the next one): over tens of thousands of tasks and reminders, a click or key that
// comes meanwhile then waits for one list at most, not for all four together. Each turn takes the
// filters and windows as they are then.
export function prepareLists(turn: (work: () => void) => void = (work) => setTimeout(work, 0)): void {
  const steps: ((shown: Filters, due: DueWindowsDto, day: string) => void)[] = [
    (shown, due, day) =>
      allDeadlines.value && keptDeadlines(allDeadlines.value, shown.projectFilter, day, due.deadlineDays),
    (shown, due, day) => reminders.value && keptReminders(reminders.value, shown.projectFilter, day, due.reminderDays),
    (shown) => overviewTopics.value && keptTopics(overviewTopics.value, shown.projectFilter),
    (shown) => overviewTasks.value && keptTasks(overviewTasks.value, shown.projectFilter, shown.priorityFilter),
  ];
  const next = () => {
    const shown = filters.value;
    const due = windows.value;
    const step = steps.shift();
    if (!shown || !due || !step) return;
    step(shown, due, today(new Date()));
    if (steps.length > 0) turn(next);
  };
  next();
}

export async function changeFilters(next: Filters): Promise<void> {
  const before = filters.value;
  filters.value = next;
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the overview's filters", () =>
    saveOverviewFilters(next),
  );
  if (!outcome.ok) filters.value = before;
}

export async function changeWindows(next: DueWindowsDto): Promise<boolean> {
  const before = windows.value;
  windows.value = next;
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the due windows", () =>
    saveDueWindows(next),
  );
  if (!outcome.ok) windows.value = before;
  return outcome.ok;
}
