// The reminders as the page holds them, the project the reminder panel shows (saved in the
// settings), and the watch that raises a notice when a reminder's time passes while the app runs.
// Reminders already due when the page opens are counted on the bell but raise no notice.
import { computed, signal } from "@preact/signals";
import {
  createReminder,
  deleteReminder,
  dismissReminder,
  getReminderPanelProject,
  listReminders,
  saveReminderPanelProject,
  undismissReminder,
  updateReminder,
  type ReminderDto,
} from "../backend/commands";
import { registerCache } from "./caches";
import { instantMillis, sortByMoment } from "./time_and_order";
import { announce, attempt, confirm } from "./notices";
import { offerUndo } from "./undo";
import { onProjectRemoved } from "./projects";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const reminders = signal<ReminderDto[] | null>(null);
// The panel's project: "" for every project, null until read.
export const panelProject = signal<string | null>(null);
// The moment the watch last looked; due reminders are those at or before it.
export const watchedUntil = signal(0);
// Reminders whose time passed while the app ran, shown as notices until closed.
export const raised = signal<ReminderDto[]>([]);

// Those who keep something derived from reminders (mention names) hear of each change the page
// makes here. Returns the way to stop hearing.
const listeners = new Set<() => void>();
export function onRemindersChanged(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

let loading: Promise<void> | null = null;
registerCache(() => {
  reminders.value = null;
  raised.value = [];
  loading = null;
});

export function isDue(reminder: ReminderDto, now: number): boolean {
  const at = instantMillis(reminder.triggerAt);
  return !reminder.dismissed && at !== null && at <= now;
}

// Reminders that are due and not dismissed: the bell's count.
export const dueCount = computed(
  () => (reminders.value ?? []).filter((reminder) => isDue(reminder, watchedUntil.value)).length,
);

// The reminders of the panel: those of `projectId` ("" for all); the ones not dismissed first,
// due and overdue before upcoming, each by time; then the dismissed ones, latest first.
export function panelOrder(list: readonly ReminderDto[], projectId: string, now: number) {
  const chosen = list.filter((reminder) => projectId === "" || reminder.projectId === projectId);
  const at = (reminder: ReminderDto) => instantMillis(reminder.triggerAt) ?? 0;
  const triggerAt = (reminder: ReminderDto) => reminder.triggerAt;
  const open = chosen.filter((reminder) => !reminder.dismissed);
  return {
    due: sortByMoment(
      open.filter((reminder) => at(reminder) <= now),
      triggerAt,
    ),
    upcoming: sortByMoment(
      open.filter((reminder) => at(reminder) > now),
      triggerAt,
    ),
    dismissed: sortByMoment(
      chosen.filter((reminder) => reminder.dismissed),
      triggerAt,
    ).reverse(),
  };
}

// The reminders whose time lies after `since` and at or before `until`, not dismissed.
export function passedBetween(list: readonly ReminderDto[], since: number, until: number): ReminderDto[] {
  return list.filter((reminder) => {
    const at = instantMillis(reminder.triggerAt);
    return !reminder.dismissed && at !== null && at > since && at <= until;
  });
}

export function loadReminders(): Promise<void> {
  loading ??= (async () => {
    const listed = await attempt("Couldn't list the reminders", () => listReminders());
    if (listed) reminders.value = listed;
    else loading = null;
  })();
  return loading;
}

// The reminders as held, listed once when they are not; rejects when they cannot be read (told).
export async function heldReminders(): Promise<readonly ReminderDto[]> {
  if (reminders.value === null) await loadReminders();
  if (reminders.value === null) throw new Error("the reminders could not be listed");
  return reminders.value;
}

// ---- The watch ----

// The watch's clock, replaced in tests: the time now, and a wait that can be called off.
export interface WatchClock {
  now(): number;
  wait(milliseconds: number, then: () => void): () => void;
}

const systemClock: WatchClock = {
  now: () => Date.now(),
  wait: (milliseconds, then) => {
    const timer = setTimeout(then, milliseconds);
    return () => clearTimeout(timer);
  },
};

let clock = systemClock;

export function setWatchClock(replacement: WatchClock | null): void {
  clock = replacement ?? systemClock;
}

// Longest wait between looks, so a sleeping machine or a changed clock is caught up soon.
const longestWait = 30_000;
let cancelWait: (() => void) | null = null;
let watching = false;

function look(): void {
  const now = clock.now();
  const since = watchedUntil.value;
  const passed = passedBetween(reminders.value ?? [], since, now);
  watchedUntil.value = now;
  if (passed.length > 0) {
    const known = new Set(raised.value.map((reminder) => reminder.id));
    raised.value = [...raised.value.filter((reminder) => !passed.some((entry) => entry.id === reminder.id)), ...passed];
    for (const reminder of passed) if (!known.has(reminder.id)) announce(`Reminder: ${reminder.message}`);
  }
  schedule();
}

// Waits until the next reminder comes due, or the longest wait, whichever is sooner.
function schedule(): void {
  if (!watching) return;
  cancelWait?.();
  const now = clock.now();
  let next = now + longestWait;
  for (const reminder of reminders.value ?? []) {
    const at = instantMillis(reminder.triggerAt);
    if (!reminder.dismissed && at !== null && at > watchedUntil.value && at < next) next = at;
  }
  cancelWait = clock.wait(Math.max(0, next - now), look);
}

// Starts watching the reminders (once): reads them and the panel's project, then raises each
// reminder whose time passes from now on.
export function startReminderWatch(): void {
  // After a restore the caches are dropped: the reminders of the folder now open are read.
  if (watching && reminders.value === null) void loadReminders().then(schedule);
  if (watching) return;
  watching = true;
  watchedUntil.value = clock.now();
  void loadReminders().then(schedule);
  void loadPanelProject();
}

export function stopReminderWatch(): void {
  watching = false;
  cancelWait?.();
  cancelWait = null;
}

export function closeRaised(id: string): void {
  raised.value = raised.value.filter((reminder) => reminder.id !== id);
}

// ---- The panel's project ----

export async function loadPanelProject(): Promise<void> {
  const stored = await attempt("Couldn't read the reminder panel's project", () => getReminderPanelProject());
  panelProject.value = stored ?? "";
}

export async function choosePanelProject(projectId: string): Promise<void> {
  const before = panelProject.value ?? "";
  panelProject.value = projectId;
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the reminder panel's project", () =>
    saveReminderPanelProject({ projectId }),
  );
  if (!outcome.ok) panelProject.value = before;
}

// ---- Changes ----

function changed(next: ReminderDto[]): void {
  reminders.value = next;
  schedule();
  for (const listener of listeners) listener();
}

// Deleting a project deletes its reminders, but those set on its tasks stay with the tasks, which
// now belong to no project.
export function afterProjectRemoved(list: readonly ReminderDto[], projectId: string): ReminderDto[] {
  return list.flatMap((reminder) => {
    if (reminder.projectId !== projectId) return [reminder];
    if (reminder.contextType !== "task") return [];
    const { projectId: _, ...rest } = reminder;
    return [rest];
  });
}

onProjectRemoved((projectId) => {
  if (reminders.value === null) return;
  const next = afterProjectRemoved(reminders.value, projectId);
  const kept = new Map(next.map((reminder) => [reminder.id, reminder]));
  raised.value = raised.value.flatMap((reminder) => kept.get(reminder.id) ?? []);
  changed(next);
});

function put(reminder: ReminderDto): void {
  const list = reminders.value ?? [];
  const index = list.findIndex((entry) => entry.id === reminder.id);
  changed(index < 0 ? [...list, reminder] : list.map((entry, at) => (at === index ? reminder : entry)));
  raised.value = raised.value.map((entry) => (entry.id === reminder.id ? reminder : entry));
}

export interface ReminderPlace {
  projectId: string;
  nodeId: string;
  contextId: string;
  contextType: string;
}

export const nowhere: ReminderPlace = { projectId: "", nodeId: "", contextId: "", contextType: "" };

export async function addReminder(
  place: ReminderPlace,
  message: string,
  triggerAtIso: string,
): Promise<ReminderDto | undefined> {
  const outcome = await write(writeKey({ kind: "reminders" }), "Couldn't create the reminder", () =>
    createReminder({ ...place, message, triggerAtIso }),
  );
  if (!outcome.ok) return undefined;
  put(outcome.value);
  confirm("Reminder set");
  return outcome.value;
}

export async function editReminder(id: string, message: string, triggerAtIso: string): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "reminders" }), "Couldn't change the reminder", () =>
    updateReminder({ id, message, triggerAtIso }),
  );
  if (!outcome.ok) return false;
  put(outcome.value);
  return true;
}

export async function setDismissed(reminder: ReminderDto, dismissed: boolean, undoable = true): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "reminders" }),
    dismissed ? "Couldn't dismiss the reminder" : "Couldn't bring the reminder back",
    () => (dismissed ? dismissReminder({ id: reminder.id }) : undismissReminder({ id: reminder.id })),
  );
  if (!outcome.ok) return false;
  const current = reminders.value?.find((entry) => entry.id === reminder.id) ?? reminder;
  put({ ...current, dismissed });
  if (dismissed) closeRaised(reminder.id);
  if (undoable) {
    offerUndo(dismissed ? "Reminder dismissed" : "Reminder brought back", () =>
      setDismissed(reminder, !dismissed, false),
    );
  }
  return true;
}

export async function removeReminder(reminder: ReminderDto): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "reminders" }), "Couldn't delete the reminder", () =>
    deleteReminder({ id: reminder.id }),
  );
  if (!outcome.ok) return false;
  changed((reminders.value ?? []).filter((entry) => entry.id !== reminder.id));
  closeRaised(reminder.id);
  confirm("Reminder deleted");
  return true;
}
